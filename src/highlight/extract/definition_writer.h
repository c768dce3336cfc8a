#pragma once

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Theme>
#include <QString>

#include "blob_writer.h"

// The body of one definition: its keyword settings, formats (as style
// declarations under the theme), keyword lists and contexts, read from the
// definition's XML the way the library's loader reads it. False with `error`
// set when the file cannot be read.
bool writeDefinitionBody(const KSyntaxHighlighting::Definition& definition,
                         const KSyntaxHighlighting::Theme& theme, BlobWriter& out, QString& error);
