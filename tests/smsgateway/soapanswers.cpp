/*
 * Builds the raw HTTP answers that the mock gateway sends. http() frames a body with a status line
 * and headers, and envelope11 and envelope12 wrap content in a SOAP 1.1 or 1.2 envelope.
 * response() and returned() make an operation's response and return elements, and success() and
 * fault11() combine these into whole answers. Only response() declares the gateway namespace,
 * under prefix ns, so the output of returned() must sit inside response() for its prefix to
 * resolve.
 */
#include "soapanswers.h"

#include "gatewayconfig.h"

namespace answers {

// Taken from the build configuration macro VELSMS_NAMESPACE_URI.
const std::string gatewayNamespace = VELSMS_NAMESPACE_URI;
const std::string soap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string soap12Namespace = "http://www.w3.org/2003/05/soap-envelope";

std::string http(int status, std::string_view body, std::string_view extraHeaders, std::string_view contentType)
{
    // The reason phrase is the fixed word Status, whatever the code.
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    out += "Content-Type: ";
    out += contentType;
    // Content-Length counts body bytes; a 120-byte body gives "Content-Length: 120". extraHeaders
    // go after the Connection line, and the lone CRLF that follows them ends the header block.
    out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

std::string envelope11(std::string_view body, std::string_view header)
{
    // The SOAP 1.1 envelope also declares xsd and xsi, so content can use those prefixes without
    // declaring them again.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soapenv:Envelope xmlns:soapenv=\"" + soap11Namespace
        + "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    // An empty header produces no Header element at all, not an empty one.
    if (!header.empty()) {
        out += "<soapenv:Header>";
        out += header;
        out += "</soapenv:Header>";
    }
    out += "<soapenv:Body>";
    out += body;
    out += "</soapenv:Body></soapenv:Envelope>";
    return out;
}

std::string envelope12(std::string_view body)
{
    // Declares only env and has no header.
    std::string out = "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"" + soap12Namespace + "\"><env:Body>";
    out += body;
    out += "</env:Body></env:Envelope>";
    return out;
}

std::string response(std::string_view operation, std::string_view content)
{
    // For operation "validateUser" the name is "ns:validateUserResponse".
    std::string name = "ns:" + std::string(operation) + "Response";
    return "<" + name + " xmlns:ns=\"" + gatewayNamespace + "\">" + std::string(content) + "</" + name + ">";
}

std::string returned(std::string_view operation, std::string_view value)
{
    // Uses the ns prefix without declaring it.
    std::string name = "ns:" + std::string(operation) + "Return";
    return "<" + name + ">" + std::string(value) + "</" + name + ">";
}

std::string success(std::string_view operation, std::string_view value)
{
    // success("validateUser", "1") gives a 200 answer whose return element holds 1.
    return http(200, envelope11(response(operation, returned(operation, value))));
}

std::string fault11(std::string_view faultcode)
{
    // faultcode is pasted in verbatim, so callers choose its prefix; the faultstring is always
    // "refused".
    return http(500, envelope11("<soapenv:Fault><faultcode>" + std::string(faultcode)
                                + "</faultcode><faultstring>refused</faultstring></soapenv:Fault>"));
}

}  // namespace answers
