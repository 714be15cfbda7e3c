#pragma once

#include <webkit2/webkit2.h>

namespace mireloui::shell::gtk {

// The page's own address space: the embedded files are served from this scheme, registered as a
// secure one so the page runs in a secure context.
inline constexpr const char* kPageScheme = "mireloui";
inline constexpr const char* kPageOrigin = "mireloui://app";
inline constexpr const char* kPageUrl = "mireloui://app/";

// Serves the embedded page files on the context, each with its content type and the page's
// Content-Security-Policy. Unknown paths answer 404.
void ServeEmbeddedPage(WebKitWebContext* context);

// True when the address belongs to the page's own origin.
bool IsPageAddress(const char* uri);

}  // namespace mireloui::shell::gtk
