#include "markdown/footnote_numbering.h"

namespace quirel::markdown {

void FootnoteNumbering::addReference(Node* link, int parsedNumber) {
  Reference reference{link, parsedNumber};
  if (openDefinitions_.empty()) {
    bodyReferences_.push_back(reference);
  } else {
    definitionReferences_[openDefinitions_.back()].push_back(reference);
  }
}

Node* FootnoteNumbering::startDefinition() {
  openDefinitions_.push_back(definitions_.size());
  definitions_.push_back(std::make_unique<Node>(NodeKind::Item));
  definitionReferences_.emplace_back();
  return definitions_.back().get();
}

void FootnoteNumbering::endDefinition() {
  if (!openDefinitions_.empty()) openDefinitions_.pop_back();
}

void FootnoteNumbering::finish(Node& document) {
  std::vector<int> numbers(definitions_.size(), 0);
  std::vector<size_t> listOrder;
  auto count = [&](const Reference& reference) {
    size_t index = static_cast<size_t>(reference.parsedNumber) - 1;
    if (reference.parsedNumber < 1 || index >= definitions_.size()) {
      // Cannot happen with a consistent parser; an empty text is safer
      // than a link to nowhere.
      reference.link->kind = NodeKind::Text;
      return;
    }
    if (numbers[index] == 0) {
      listOrder.push_back(index);
      numbers[index] = static_cast<int>(listOrder.size());
    }
    reference.link->footnoteNumber = numbers[index];
  };

  for (const Reference& reference : bodyReferences_) count(reference);
  // The list grows while it is read: a footnote first referenced from
  // another footnote's text joins the end of the list.
  for (size_t position = 0; position < listOrder.size(); ++position) {
    for (const Reference& reference : definitionReferences_[listOrder[position]]) count(reference);
  }
  if (listOrder.empty()) return;

  auto list = std::make_unique<Node>(NodeKind::List);
  list->listFlags = kListFirstItem | kListNumbered;
  list->footnoteList = true;
  for (size_t index : listOrder) list->appendChild(std::move(definitions_[index]));
  document.appendChild(std::move(list));
}

}  // namespace quirel::markdown
