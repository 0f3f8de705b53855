// Readers and writers of the three kinds of message field.  soapcpp2 declares
// them (extern typedef in messages.gsoap.h) and the generated message classes
// call them for every child element.
#include "soapH.h"

#include <cwchar>

#include "idguard.h"
#include "receivedtext.h"
#include "xmltext.h"

namespace {

int sendText(struct soap *soap, const std::string &text)
{
    return soap_send_raw(soap, text.data(), text.size());
}

// A text child: null leaves the element out, empty text gives an empty
// element.
template <class Char, class Escape>
int writeTextElement(struct soap *soap, const char *tag, const Char *text, Escape escape)
{
    if (!text)
        return SOAP_OK;
    if (soap_element_begin_out(soap, tag, 0, nullptr) || sendText(soap, escape(text)))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

// Opens a text child for reading.  A reference is resolved later; a child
// without content gives the empty text, or null when it is marked nil.
template <class Char>
Char **beginTextElement(struct soap *soap, const char *tag, Char **a)
{
    if (soap_element_begin_in(soap, tag, 1, nullptr)) {
        if (!tag || *tag != '-' || soap->error != SOAP_NO_TAG)
            return nullptr;
        soap->error = SOAP_OK;
    }
    if (!a)
        a = static_cast<Char **>(soap_malloc(soap, sizeof(Char *)));
    return a;
}

template <class Char>
Char **endTextElement(struct soap *soap, const char *tag, Char **a, int type)
{
    if (!*a && !soap->null)
        return nullptr;  // out of memory while reading the content
    if (*soap->id && *a && !velsms_id_enter(soap, soap->id, *a, type, sizeof(Char *), nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    if (soap->body && soap_element_end_in(soap, tag))
        return nullptr;
    return a;
}

template <class Char>
Char **lookUpTextReference(struct soap *soap, const char *tag, Char **a, int type)
{
    a = static_cast<Char **>(soap_id_lookup(soap, soap->href, reinterpret_cast<void **>(a), type, sizeof(Char *), 0, nullptr));
    if (soap->body && soap_element_end_in(soap, tag))
        return nullptr;
    return a;
}

// The answer's bytes as the runtime holds them.
class RuntimeBytes final : public velsms::AnswerBytes
{
public:
    explicit RuntimeBytes(struct soap *soap) : soap_(soap) {}
    int next() override { return soap_get1(soap_); }
    void putBack() override { soap_revget1(soap_); }

private:
    struct soap *soap_;
};

// The runtime's token for "</", which its own text readers leave for the
// reader of the end tag.
constexpr soap_wchar endTagToken = -3;

// The content of a text child with its references decoded in full, each
// character converted by `convert`; the stream is left at the end tag.
template <class Char, class Convert>
Char *readContent(struct soap *soap, Convert convert)
{
    RuntimeBytes bytes(soap);
    const velsms::ElementContent content = velsms::readElementContent(bytes, (soap->mode & SOAP_ENC_LATIN) != 0);
    soap_unget(soap, content.complete ? endTagToken : EOF);
    auto *text = static_cast<Char *>(soap_malloc(soap, (content.characters.size() + 1) * sizeof(Char)));
    if (!text)
        return nullptr;
    Char *out = text;
    for (char32_t c : content.characters)
        *out++ = convert(c);
    *out = 0;
    return text;
}

wchar_t wideCharacter(char32_t c)
{
    return static_cast<wchar_t>(c);
}

// 8-bit text keeps the low 8 bits of each character; a character whose low
// 8 bits are zero would end the text there.
char narrowCharacter(char32_t c)
{
    if (c > 0xFF && (c & 0xFF) == 0)
        return '?';
    return static_cast<char>(c & 0xFF);
}

bool acceptsIntegerType(struct soap *soap)
{
    if (!*soap->type)
        return true;
    // A prefix bound nowhere must not leave an error behind: the type then
    // simply does not match.
    const int saved = soap->error;
    const bool accepted = !soap_match_tag(soap, soap->type, "xsd:int") || !soap_match_tag(soap, soap->type, ":int")
        || !soap_match_tag(soap, soap->type, ":short") || !soap_match_tag(soap, soap->type, ":byte");
    soap->error = saved;
    return accepted;
}

}  // namespace

// 8-bit text ---------------------------------------------------------------

void soap_default_xsd__string(struct soap *, char **a)
{
    *a = nullptr;
}

void soap_serialize_xsd__string(struct soap *, char *const *)
{
    // Requests are written as plain trees: nothing to mark.
}

int soap_out_xsd__string(struct soap *soap, const char *tag, int, char *const *a, const char *)
{
    return writeTextElement(soap, tag, *a, [](const char *s) { return velsms::escapeNarrowText(s); });
}

char **soap_in_xsd__string(struct soap *soap, const char *tag, char **a, const char *)
{
    a = beginTextElement(soap, tag, a);
    if (!a)
        return nullptr;
    if (*soap->href == '#')
        return lookUpTextReference(soap, tag, a, SOAP_TYPE_xsd__string);
    if (soap->null && !soap->body)
        *a = nullptr;
    else if (!soap->body)
        *a = soap_strdup(soap, "");
    else if (soap->ahead)  // the runtime has looked ahead already: its own reader goes on
        *a = soap_string_in(soap, 1, -1, -1, nullptr);
    else
        *a = readContent<char>(soap, narrowCharacter);
    return endTextElement(soap, tag, a, SOAP_TYPE_xsd__string);
}

// Wide text -----------------------------------------------------------------

void soap_default_xsd__string_(struct soap *, wchar_t **a)
{
    *a = nullptr;
}

void soap_serialize_xsd__string_(struct soap *, wchar_t *const *)
{
}

int soap_out_xsd__string_(struct soap *soap, const char *tag, int, wchar_t *const *a, const char *)
{
    return writeTextElement(soap, tag, *a, [](const wchar_t *s) { return velsms::escapeWideText(s); });
}

wchar_t **soap_in_xsd__string_(struct soap *soap, const char *tag, wchar_t **a, const char *)
{
    a = beginTextElement(soap, tag, a);
    if (!a)
        return nullptr;
    if (*soap->href == '#')
        return lookUpTextReference(soap, tag, a, SOAP_TYPE_xsd__string_);
    if (soap->null && !soap->body)
        *a = nullptr;
    else if (!soap->body)
        *a = soap_wstrdup(soap, L"");
    else if (soap->ahead)  // the runtime has looked ahead already: its own reader goes on
        *a = soap_wstring_in(soap, 1, -1, -1, nullptr);
    else
        *a = readContent<wchar_t>(soap, wideCharacter);
    return endTextElement(soap, tag, a, SOAP_TYPE_xsd__string_);
}

// Integer -------------------------------------------------------------------

void soap_default_xsd__int(struct soap *, int *a)
{
    *a = 0;
}

int soap_out_xsd__int(struct soap *soap, const char *tag, int, const int *a, const char *)
{
    if (soap_element_begin_out(soap, tag, 0, nullptr) || sendText(soap, std::to_string(*a)))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

int *soap_in_xsd__int(struct soap *soap, const char *tag, int *a, const char *)
{
    if (soap_element_begin_in(soap, tag, 0, nullptr))
        return nullptr;
    if (!acceptsIntegerType(soap)) {
        soap->error = SOAP_TYPE;
        soap_revert(soap);
        return nullptr;
    }
    a = static_cast<int *>(velsms_id_enter(soap, soap->id, a, SOAP_TYPE_xsd__int, sizeof(int), nullptr, nullptr, nullptr, nullptr));
    if (!a)
        return nullptr;
    if (*soap->href == '#') {
        a = static_cast<int *>(soap_id_forward(soap, soap->href, a, 0, SOAP_TYPE_xsd__int, SOAP_TYPE_xsd__int, sizeof(int), 0, nullptr, nullptr));
        if (soap->body && soap_element_end_in(soap, tag))
            return nullptr;
        return a;
    }
    // An xsi:nil mark is not looked at: an empty element reads as 0.
    const std::optional<int> value = velsms::parseIntegerText(soap_value(soap));
    if (soap->body && soap_element_end_in(soap, tag))
        return nullptr;
    if (!value) {
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    *a = *value;
    return a;
}
