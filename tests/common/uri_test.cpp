#include "common/uri.h"

#include <gtest/gtest.h>

namespace quirel {
namespace {

// Links, images and the collection's index all decide "leaves the machine or
// not" by this one reading of a scheme.
TEST(Uri, SchemeIsALetterThenSchemeCharactersBeforeTheFirstColon) {
  struct Case {
    const char* reference;
    const char* scheme;
  };
  for (const Case& c : {
           Case{"https://example.org/a:b", "https"},
           Case{"mailto:ada@example.org", "mailto"},
           Case{"git+ssh://host/repo", "git+ssh"},
           Case{"C:\\notes\\a.md", "C"},
           Case{"notes.md", ""},
           Case{"2024:plans.md", ""},
           Case{"./a:b.md", ""},
           Case{":x", ""},
           Case{"a b:c", ""},
           Case{"#top", ""},
       }) {
    EXPECT_EQ(uriScheme(c.reference), c.scheme) << c.reference;
    EXPECT_EQ(hasScheme(c.reference), *c.scheme != '\0') << c.reference;
  }
}

TEST(Uri, PercentEscapesAreDecodedOnlyWhenWhole) {
  EXPECT_EQ(percentDecoded("Field%20Notes.md"), "Field Notes.md");
  EXPECT_EQ(percentDecoded("%e2%82%AC"), "\xe2\x82\xac");
  EXPECT_EQ(percentDecoded("100%"), "100%");
  EXPECT_EQ(percentDecoded("a%2"), "a%2");
  EXPECT_EQ(percentDecoded("a%zz"), "a%zz");
}

}  // namespace
}  // namespace quirel
