#pragma once

#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Theme>
#include <string>

namespace quirel::highlight::module {

// The theme code blocks are coloured with: "GitHub Light", or the library's
// default light theme should that ever be missing.
KSyntaxHighlighting::Theme codeTheme();

// The declarations of the normal text: its colour and the block background.
std::string blockStyle(const KSyntaxHighlighting::Theme& theme);

// The declarations by which a format differs from the normal text, joined by
// "; " in the order colour, background, bold, italic, underline; empty when
// it looks like the normal text.
std::string formatStyle(const KSyntaxHighlighting::Format& format,
                        const KSyntaxHighlighting::Theme& theme);

}  // namespace quirel::highlight::module
