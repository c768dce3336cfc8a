#pragma once

#include <string>

#include "common/error.h"

namespace quirel::images {

// Where an image reference points: a file on this machine, or a web URL that
// has to be downloaded first.
struct ImageSource {
  std::string location;  // the local path, or the URL as written
  bool remote = false;
};

// Decides without touching the network. A reference with a scheme holding
// "http" is remote; one with another scheme is refused ("unknown scheme
// %s"); one without a scheme is a path, kept when absolute and otherwise
// joined to the document's directory.
Result<ImageSource> resolveImageReference(const std::string& reference,
                                          const std::string& documentPath);

// The wrapping a failed download gets when it is reported as a locate error.
Error fetchFailure(const Error& downloadError);

// The local path of the image: the resolved file, or the local copy of a
// download (which the caller deletes with removeLocalCopy once done).
Result<std::string> locateImage(const std::string& reference, const std::string& documentPath);

}  // namespace quirel::images
