#ifndef QUIREL_HIGHLIGHT_MODULE_ABI_H
#define QUIREL_HIGHLIGHT_MODULE_ABI_H

/* The C interface between the program and the highlighter module. The module
   carries the Qt-based highlighter and is opened at run time, so that a
   document without code never loads Qt; only plain C types cross the border.
   Bump QUIREL_HIGHLIGHT_ABI_VERSION whenever anything below changes. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { QUIREL_HIGHLIGHT_ABI_VERSION = 1 };

/* A run of code bytes, [offset, offset + length), that shares one style. */
typedef struct quirel_highlight_token {
  size_t offset;
  size_t length;
  uint32_t style; /* index into styles; 0 is the normal text, which has none */
} quirel_highlight_token;

/* Everything belongs to the module and stays valid until released. */
typedef struct quirel_highlight_result {
  const char* error;         /* NUL-terminated reason, or null on success */
  const char* definition;    /* the language definition used; "" for plain text */
  const char* block_style;   /* uncompacted declarations of the normal text */
  const char* const* styles; /* uncompacted declarations, distinct by index */
  size_t style_count;
  const quirel_highlight_token* tokens; /* in code order, covering all of it */
  size_t token_count;
} quirel_highlight_result;

typedef int (*quirel_highlight_abi_version_fn)(void);
/* Null only when not even the result could be allocated. Main thread only. */
typedef quirel_highlight_result* (*quirel_highlight_tokenize_fn)(const char* code, size_t code_size,
                                                                 const char* language,
                                                                 size_t language_size);
typedef void (*quirel_highlight_release_fn)(quirel_highlight_result* result);

#define QUIREL_HIGHLIGHT_ABI_VERSION_SYMBOL "quirel_highlight_abi_version"
#define QUIREL_HIGHLIGHT_TOKENIZE_SYMBOL "quirel_highlight_tokenize"
#define QUIREL_HIGHLIGHT_RELEASE_SYMBOL "quirel_highlight_release"

#ifdef __cplusplus
}
#endif

#endif
