#pragma once

#include <string>
#include <vector>

namespace quirel::epub {

// What the book's package says of it.
struct BookMetadata {
  std::string identifier;  // "urn:uuid:..."
  std::string title;
  std::string author;
  std::string date;  // as the front matter wrote it
  std::string description;
  std::string language;
  std::string modified;  // "2024-05-01T12:00:00Z"
};

// A file of the book's folder as its package lists it.
struct ManifestItem {
  std::string id;
  std::string href;  // from the book's folder
  std::string mediaType;
  std::string properties;  // "nav", "svg", ...; may be empty
  bool inSpine = false;    // read in order, as the book's text
};

// The container file that names the package document.
std::string containerXml(const std::string& packagePath);

// The package document: metadata, every file of the book, and the reading
// order of the items in the spine, in their order.
std::string packageDocument(const BookMetadata& metadata, const std::vector<ManifestItem>& items);

// The date in the form the package's date must have (a year, year and
// month, or a full date, optionally with a time), or nothing: dates written
// otherwise ("May 2024") are shown in the text but not claimed there.
bool isPackageDate(const std::string& date);

}  // namespace quirel::epub
