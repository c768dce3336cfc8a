#pragma once

#include <memory>
#include <vector>

#include "markdown/node.h"

namespace quirel::markdown {

// Collects footnote references and definitions while a parsed document is
// converted, then numbers them the way the page shows them: references in
// the body in document order, then references inside footnote texts in
// the order of the footnote list. A footnote keeps one number however
// often it is referenced; footnotes that no counted reference reaches are
// dropped.
class FootnoteNumbering {
 public:
  // A childless link standing for the parser's footnote number
  // (1 = the first definition the parser handed over).
  void addReference(Node* link, int parsedNumber);

  // Definitions arrive after the body, in the parser's numbering order;
  // the returned item receives the definition's content.
  Node* startDefinition();
  void endDefinition();

  // Numbers the references and appends the footnote list to the document.
  void finish(Node& document);

 private:
  struct Reference {
    Node* link;
    int parsedNumber;
  };

  std::vector<Reference> bodyReferences_;
  std::vector<std::unique_ptr<Node>> definitions_;
  std::vector<std::vector<Reference>> definitionReferences_;
  std::vector<size_t> openDefinitions_;
};

}  // namespace quirel::markdown
