#pragma once

#include <string>
#include <vector>

#include "epub/navigation.h"
#include "render/headings.h"

namespace quirel::epub {

// The headings of a chapter file that its contents list: not those of
// speaker notes, nor those without text.
void addContents(const std::vector<render::HeadingAnchor>& headings, const std::string& file,
                 std::vector<NavEntry>& contents);

// "notes/My Talk.md" gives "my-talk.xhtml", as the page is "my-talk.html";
// a name taken already gets the first free "-1", "-2", ... after it.
std::string chapterFileName(const std::string& markdownPath, std::vector<std::string>& taken);

}  // namespace quirel::epub
