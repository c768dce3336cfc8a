/*
 * Writes the two XML files by which a reader opens the book: the container, which points to the
 * package document, and the package document itself with metadata, manifest and spine. Both are
 * built as strings, with free text going through escapeXml.
 */
#include "epub/package.h"

#include <regex>

#include "epub/xhtml_writer.h"

namespace quirel::epub {

std::string containerXml(const std::string& packagePath) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
         "<rootfiles>\n<rootfile full-path=\"" +
         escapeXml(packagePath) +
         "\" media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n";
}

// A time needs a full date before it and a zone after it: "2024-05" and "2024-05-01T12:00Z" pass,
// "2024-5" and "2024-05-01T12:00" do not.
bool isPackageDate(const std::string& date) {
  static const std::regex w3cDate(
      R"(\d{4}(-(0[1-9]|1[0-2])(-(0[1-9]|[12]\d|3[01])(T([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d+)?)?(Z|[+-]([01]\d|2[0-3]):[0-5]\d))?)?)?)");
  return std::regex_match(date, w3cDate);
}

namespace {

// `extra` is written unescaped and must bring its own leading space, as in " id=\"book-id\"".
std::string element(const std::string& name, const std::string& text,
                    const std::string& extra = "") {
  return "<" + name + extra + ">" + escapeXml(text) + "</" + name + ">\n";
}

std::string metadataBlock(const BookMetadata& metadata) {
  std::string out = "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
  // This id must match the unique-identifier attribute that packageDocument writes on the package
  // element.
  out += element("dc:identifier", metadata.identifier, " id=\"book-id\"");
  out += element("dc:title", metadata.title);
  out += element("dc:language", metadata.language);
  if (!metadata.author.empty()) out += element("dc:creator", metadata.author);
  if (isPackageDate(metadata.date)) out += element("dc:date", metadata.date);
  if (!metadata.description.empty()) out += element("dc:description", metadata.description);
  out += element("meta", metadata.modified, " property=\"dcterms:modified\"");
  return out + "</metadata>\n";
}

}  // namespace

std::string packageDocument(const BookMetadata& metadata, const std::vector<ManifestItem>& items) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
      "unique-identifier=\"book-id\" xml:lang=\"" +
      escapeXml(metadata.language) + "\">\n";
  out += metadataBlock(metadata);
  out += "<manifest>\n";
  for (const ManifestItem& item : items) {
    // The id, media type and properties go in unescaped, so they must hold nothing XML would need
    // escaped.
    out += "<item id=\"" + item.id + "\" href=\"" + escapeXml(item.href) + "\" media-type=\"" +
           item.mediaType + "\"";
    if (!item.properties.empty()) out += " properties=\"" + item.properties + "\"";
    out += "/>\n";
  }
  out += "</manifest>\n<spine>\n";
  // The spine refers to manifest entries by id, so ids must be unique, and the order of `items` is
  // the reading order.
  for (const ManifestItem& item : items) {
    if (item.inSpine) out += "<itemref idref=\"" + item.id + "\"/>\n";
  }
  return out + "</spine>\n</package>\n";
}

}  // namespace quirel::epub
