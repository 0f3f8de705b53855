// Builders of the gateway's answers, as raw HTTP bytes for the mock.
#pragma once

#include <string>
#include <string_view>

namespace answers {

extern const std::string gatewayNamespace;
extern const std::string soap11Namespace;
extern const std::string soap12Namespace;

// An HTTP/1.1 answer with Content-Length, "Connection: close" and any extra
// header lines (each ending in CRLF).
std::string http(int status, std::string_view body, std::string_view extraHeaders = {},
                 std::string_view contentType = "text/xml; charset=utf-8");

// A SOAP 1.1 envelope (prefix soapenv) with an optional header.
std::string envelope11(std::string_view body, std::string_view header = {});
// A SOAP 1.2 envelope (prefix env).
std::string envelope12(std::string_view body);

// <ns:<operation>Response xmlns:ns=...>content</...>
std::string response(std::string_view operation, std::string_view content);
// <ns:<operation>Return>value</...>, to go inside response().
std::string returned(std::string_view operation, std::string_view value);

// A whole 200 answer carrying one return value.
std::string success(std::string_view operation, std::string_view value);

// A SOAP 1.1 fault with the given faultcode, sent with status 500.
std::string fault11(std::string_view faultcode);

}  // namespace answers
