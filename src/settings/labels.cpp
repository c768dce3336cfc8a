/*
 * Holds the page's own words in parallel tables and finds one by position: a name's index in
 * kLabels is also the index of its translation in a language's words. A lookup tries the writer's
 * table first, then the language chosen by the tag, then English. Checking a tag and suggesting a
 * name for a misspelt one are separate from that lookup, which reports no errors.
 */
#include "settings/labels.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/ascii.h"
#include "common/edit_distance.h"
#include "log/quote.h"

namespace quirel::settings {

namespace {

// The order is shared with each table in kLanguages, so a word added, removed or moved here must
// be changed at the same place there.
constexpr std::array<Label, 25> kLabels = {{
    {"contents", "Contents"},
    {"sections", "Sections"},
    {"appendix", "Appendix"},
    {"notes", "Notes"},
    {"board", "Board"},
    {"print", "Print"},
    {"speaker_notes", "Speaker notes"},
    {"full_screen", "Full screen"},
    {"presenter_view", "Presenter view"},
    {"dark_mode", "Dark mode"},
    {"previous", "Previous"},
    {"next", "Next"},
    {"previous_section", "Previous section"},
    {"next_section", "Next section"},
    {"no_notes", "No notes for this section."},
    {"end", "end"},
    {"done", "done"},
    {"to_do", "to do"},
    {"note", "Note"},
    {"tip", "Tip"},
    {"important", "Important"},
    {"warning", "Warning"},
    {"caution", "Caution"},
    {"search", "Search"},
    {"no_matches", "No matches"},
}};

// The same words, in the order of kLabels.
struct Language {
  std::string_view tag;
  // The size follows kLabels, so a table with too many words does not compile, while one with too
  // few does and leaves its last words empty.
  std::array<std::string_view, kLabels.size()> words;
};

constexpr std::array<Language, 3> kLanguages = {{
    {"de",
     {"Inhalt",
      "Kapitel",
      "Anhang",
      "Notizen",
      "Tafel",
      "Drucken",
      "Vortragsnotizen",
      "Vollbild",
      "Referentenansicht",
      "Dunkler Modus",
      "Zurück",
      "Weiter",
      "Vorheriger Abschnitt",
      "Nächster Abschnitt",
      "Keine Notizen zu diesem Abschnitt.",
      "Ende",
      "erledigt",
      "offen",
      "Hinweis",
      "Tipp",
      "Wichtig",
      "Warnung",
      "Vorsicht",
      "Suchen",
      "Keine Treffer"}},
    {"es",
     {"Contenido",
      "Secciones",
      "Apéndice",
      "Notas",
      "Pizarra",
      "Imprimir",
      "Notas del orador",
      "Pantalla completa",
      "Vista del presentador",
      "Modo oscuro",
      "Anterior",
      "Siguiente",
      "Sección anterior",
      "Sección siguiente",
      "No hay notas para esta sección.",
      "fin",
      "hecho",
      "pendiente",
      "Nota",
      "Consejo",
      "Importante",
      "Advertencia",
      "Precaución",
      "Buscar",
      "Sin resultados"}},
    {"fr",
     {"Sommaire",
      "Sections",
      "Annexe",
      "Notes",
      "Tableau",
      "Imprimer",
      "Notes de l’orateur",
      "Plein écran",
      "Mode présentateur",
      "Mode sombre",
      "Précédent",
      "Suivant",
      "Section précédente",
      "Section suivante",
      "Aucune note pour cette section.",
      "fin",
      "fait",
      "à faire",
      "Remarque",
      "Astuce",
      "Important",
      "Avertissement",
      "Attention",
      "Rechercher",
      "Aucun résultat"}},
}};

// "de-AT" and "DE" both choose the German table.
const Language* languageFor(std::string_view lang) {
  std::string_view primary = lang.substr(0, lang.find('-'));
  for (const Language& language : kLanguages) {
    if (equalsIgnoringCase(primary, language.tag)) return &language;
  }
  return nullptr;
}

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlnum(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9');
}

}  // namespace

std::span<const Label> labelNames() {
  return kLabels;
}

bool isLabelName(std::string_view name) {
  return std::ranges::any_of(kLabels, [&](const Label& l) { return l.name == name; });
}

std::optional<std::string> nearestLabelName(std::string_view name) {
  std::string_view best;
  size_t bestDistance = SIZE_MAX;
  for (const Label& known : kLabels) {
    size_t distance = editDistance(name, known.name);
    // The strict comparison keeps the earlier entry of kLabels when two are equally near.
    if (distance < bestDistance) {
      best = known.name;
      bestDistance = distance;
    }
  }
  // Short names may be two edits away, longer ones a third of their length: 5 letters allow max(2,
  // 1) = 2, 12 letters allow max(2, 4) = 4.
  if (bestDistance <= std::max<size_t>(2, name.size() / 3)) return std::string(best);
  return std::nullopt;
}

std::string_view builtinLabel(std::string_view lang, std::string_view name) {
  auto at = std::ranges::find(kLabels, name, &Label::name);
  // An unknown name gives an empty view in every language.
  if (at == kLabels.end()) return {};
  const Language* language = languageFor(lang);
  // For "de" and "notes", at is 3 places in and words[3] is "Notizen".
  return language ? language->words[at - kLabels.begin()] : at->english;
}

std::string_view label(std::string_view lang, const Labels& labels, std::string_view name) {
  // An entry counts even when its word is empty. The view points into labels, so the map must
  // outlive it and keep that entry.
  if (auto own = labels.find(name); own != labels.end()) return own->second;
  return builtinLabel(lang, name);
}

Result<std::string> parseLang(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool valid = !text.empty();
  size_t start = 0;
  // Running on while start equals the size catches a trailing hyphen: "en-" leaves start at 3, the
  // part there is empty and the tag is refused. For "en" start becomes 3, past the size of 2, and
  // the loop ends.
  while (valid && start <= text.size()) {
    size_t end = std::min(text.find('-', start), text.size());
    std::string_view part = text.substr(start, end - start);
    // Only the first part begins at 0, so "es-419" passes and "419" does not.
    valid = !part.empty() && part.size() <= 8 &&
            std::ranges::all_of(part, start == 0 ? isAlpha : isAlnum);
    start = end + 1;
  }
  if (!valid) {
    return fail("cannot use " + log::quote(std::string(text)) +
                " as a language; use a tag such as en, de or pt-BR");
  }
  return std::string(text);
}

}  // namespace quirel::settings
