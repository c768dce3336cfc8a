#include "markdown/inline_comments.h"

#include <cmark-gfm.h>

#include <string>
#include <vector>

#include "markdown/source_lines.h"

namespace quirel::markdown {
namespace {

// A text node of a run, and whether its text is the source as written.
struct Piece {
  cmark_node* node;
  size_t start;  // in the run's text
  size_t end;
  bool asWritten;
};

// One line after another, then text and soft breaks, read as one text.
struct Run {
  std::vector<cmark_node*> nodes;
  std::vector<Piece> pieces;
  std::string text;
};

bool isRunNode(cmark_node* node) {
  const cmark_node_type type = cmark_node_get_type(node);
  return type == CMARK_NODE_TEXT || type == CMARK_NODE_SOFTBREAK;
}

Run readRun(cmark_node* first, const SourceLines& lines) {
  Run run;
  for (cmark_node* node = first; node != nullptr && isRunNode(node); node = cmark_node_next(node)) {
    run.nodes.push_back(node);
    if (cmark_node_get_type(node) == CMARK_NODE_SOFTBREAK) {
      run.text += '\n';
      continue;
    }
    const size_t start = run.text.size();
    run.text += cmark_node_get_literal(node);
    run.pieces.push_back({node, start, run.text.size(), lines.holdsAsWritten(node)});
  }
  return run;
}

// Whether text[from, to) lies inside one piece that is the source as written.
bool writtenAsIs(const Run& run, size_t from, size_t to) {
  for (const Piece& piece : run.pieces) {
    if (from >= piece.start && to <= piece.end) return piece.asWritten;
  }
  return false;
}

// The end (one past "-->" or ">") of a comment opened at `open`, or npos.
size_t commentEnd(const Run& run, size_t open) {
  const std::string_view text = run.text;
  const size_t body = open + 4;
  if (text.substr(body).starts_with(">")) return body + 1;
  if (text.substr(body).starts_with("->")) return body + 2;
  const size_t close = text.find("-->", body);
  if (close == std::string_view::npos || !writtenAsIs(run, close, close + 3)) {
    return std::string_view::npos;
  }
  return close + 3;
}

struct Span {
  size_t start;
  size_t end;
};

std::vector<Span> findComments(const Run& run) {
  std::vector<Span> comments;
  for (size_t at = run.text.find("<!--"); at != std::string::npos;) {
    const size_t end = writtenAsIs(run, at, at + 4) ? commentEnd(run, at) : std::string::npos;
    if (end == std::string::npos) {
      at = run.text.find("<!--", at + 1);
      continue;
    }
    comments.push_back({at, end});
    at = run.text.find("<!--", end);
  }
  return comments;
}

void insertBefore(cmark_node* anchor, cmark_node_type type, std::string_view literal) {
  if (literal.empty()) return;
  cmark_node* node = cmark_node_new(type);
  cmark_node_set_literal(node, std::string(literal).c_str());
  cmark_node_insert_before(anchor, node);
}

// Replaces the run by its text with the comments as inline HTML. Line
// breaks stay inside the texts, which the conversion reads as soft breaks.
void rewrite(const Run& run, const std::vector<Span>& comments) {
  cmark_node* anchor = run.nodes.front();
  size_t from = 0;
  for (const Span& comment : comments) {
    insertBefore(anchor, CMARK_NODE_TEXT,
                 std::string_view(run.text).substr(from, comment.start - from));
    insertBefore(anchor, CMARK_NODE_HTML_INLINE,
                 std::string_view(run.text).substr(comment.start, comment.end - comment.start));
    from = comment.end;
  }
  insertBefore(anchor, CMARK_NODE_TEXT, std::string_view(run.text).substr(from));
  for (cmark_node* node : run.nodes) cmark_node_free(node);
}

}  // namespace

void readInlineComments(cmark_node* root, std::string_view source) {
  if (source.find("<!--") == std::string_view::npos) return;
  const SourceLines lines(source);
  std::vector<Run> changed;
  std::vector<std::vector<Span>> spans;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_TEXT) continue;
    // A run starts at its first text; the rest of it is read with it.
    cmark_node* previous = cmark_node_previous(node);
    if (previous != nullptr && isRunNode(previous)) continue;
    Run run = readRun(node, lines);
    if (run.text.find("<!--") == std::string::npos) continue;
    std::vector<Span> comments = findComments(run);
    if (comments.empty()) continue;
    changed.push_back(std::move(run));
    spans.push_back(std::move(comments));
  }
  cmark_iter_free(iter);
  // Changed after the walk, which must not see its nodes go.
  for (size_t i = 0; i < changed.size(); ++i) rewrite(changed[i], spans[i]);
}

}  // namespace quirel::markdown
