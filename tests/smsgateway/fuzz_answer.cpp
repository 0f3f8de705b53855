// libFuzzer target over the answer reader: the input is the raw answer
// (HTTP head and body) of a gateway call, read as an integer, a wide text and
// an 8-bit text response, through the same hooks a real call uses.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "balance.h"
#include "exchange.h"
#include "soapH.h"
#include "textconv.h"
#include "timeouts.h"
#include "transport.h"

extern SOAP_NMAC struct Namespace namespaces[];

namespace {

struct Input
{
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
} input;

std::size_t readInput(struct soap *, char *buffer, std::size_t size)
{
    const std::size_t n = std::min(size, input.size - input.at);
    std::memcpy(buffer, input.data + input.at, n);
    input.at += n;
    return n;
}

template <class Response, class Use>
void readAnswer(const std::uint8_t *data, std::size_t size, const char *tag, Use use)
{
    input = {data, size, 0};
    struct soap *soap = soap_new();
    if (!soap)
        return;
    soap_set_namespaces(soap, namespaces);
    velsms::Transport transport;
    const velsms::Timeouts timeouts;
    velsms::installTransport(soap, transport, timeouts.connectSeconds, timeouts.callSeconds);
    transport.recvDefault = readInput;
    soap->socket = open("/dev/null", O_RDONLY);  // a socket to the hooks; the runtime closes it
    Response response;
    velsms::ResponseElement<Response> element(response, tag);
    if (velsms::receiveAnswer(soap, element) == SOAP_OK)
        use(response);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    readAnswer<ns1__validateUserResponse>(data, size, "ns1:validateUserResponse",
                                          [](const ns1__validateUserResponse &r) { (void)r.validateUserReturn; });
    readAnswer<ns1__getUserInfoResponse>(data, size, "ns1:getUserInfoResponse", [](const ns1__getUserInfoResponse &r) {
        const std::string text = velsms::wideToUtf8(r.getUserInfoReturn);
        char buffer[64];
        velsms::copyTerminated(text, buffer, sizeof buffer);
        (void)velsms::balanceFromAccountText(text);
    });
    readAnswer<ns1__getReceivedMsgResponse>(data, size, "ns1:getReceivedMsgResponse",
                                            [](const ns1__getReceivedMsgResponse &r) {
                                                const char *text = r.getReceivedMsgReturn;
                                                (void)(text ? std::strlen(text) : 0);
                                            });
    return 0;
}
