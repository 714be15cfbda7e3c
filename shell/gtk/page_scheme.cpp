/*
 * Answers requests on the page's custom scheme from files embedded in the program.
 * ServeEmbeddedPage registers the handler on a web context, ServePageFile looks up the file, and
 * Respond builds the reply for found and unknown files alike, so both carry the same security
 * headers. IsPageAddress defines the origin for this lookup.
 */
#include "shell/gtk/page_scheme.h"

#include <string>
#include <string_view>

#include "shell/content_type.h"
#include "shell/embedded_page.h"
#include "shell/gtk/owned.h"

namespace mireloui::shell::gtk {

namespace {

void Respond(WebKitURISchemeRequest* request, guint status, std::string_view contentType,
             std::string_view body) {
  // The embedded bytes live as long as the program, so the stream does not copy them.
  const OwnedObject<GInputStream> stream(
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr));
  // The stream's length is given explicitly, so WebKit knows the size of the body beforehand.
  const OwnedObject<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  // The header list replaces the content type set on its own, so the type goes into the list too.
  // The response takes the list over.
  const std::string contentTypeText(contentType);
  // A string_view need not end in a zero byte, so the C calls get the std::string copy.
  webkit_uri_scheme_response_set_content_type(response.get(), contentTypeText.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentTypeText.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void ServePageFile(WebKitURISchemeRequest* request, gpointer) {
  const EmbeddedFile* file = IsPageAddress(webkit_uri_scheme_request_get_uri(request))
                                 ? FindPageFile(webkit_uri_scheme_request_get_path(request))
                                 : nullptr;
  if (file == nullptr) {
    Respond(request, 404, "text/plain; charset=utf-8", "not found");
    return;
  }
  Respond(request, 200, ContentTypeFor(file->path), file->content);
}

}  // namespace

void ServeEmbeddedPage(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, ServePageFile, nullptr, nullptr);
  // This goes on the context's own security manager, so each context that serves the page needs
  // it.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        kPageScheme);
}

bool IsPageAddress(const char* uri) {
  const std::string_view address = uri == nullptr ? "" : uri;
  return address == kPageOrigin || address.starts_with(kPageUrl);
}

}  // namespace mireloui::shell::gtk
