#include "idguard.h"

namespace {

// Why `id` may not be registered for a value of type `type`, or SOAP_OK.
int refusal(struct soap *soap, const char *id, int type)
{
    if (!id || !*id)
        return SOAP_OK;
    const struct soap_ilist *entry = soap_lookup(soap, id);
    if (!entry)
        return SOAP_OK;
    if (entry->ptr)
        return SOAP_DUPLICATE_ID;  // an earlier element carries it
    if (entry->type != type)
        return SOAP_HREF;  // a reference asked for a value of another type
    return SOAP_OK;
}

// Whether a reader of `tag` takes the element just peeked.  An unbound
// prefix leaves no error behind: the name simply does not match.
bool isNamed(struct soap *soap, const char *tag)
{
    if (soap->other)
        return false;
    if (!tag || *tag == '-')
        return true;
    const int saved = soap->error;
    const bool named = !soap_match_tag(soap, soap->tag, tag);
    soap->error = saved;
    return named;
}

// Looks at the next element before a runtime reader takes it.  A repeated id
// is refused whatever the element's name: any reader would refuse it.  An id
// of another type matters only if this reader takes the element.
bool refusesNextElement(struct soap *soap, const char *tag, int type)
{
    if (soap_peek_element(soap) || !*soap->id)
        return false;  // the reader itself reports what peeking found
    const int error = refusal(soap, soap->id, type);
    if (error == SOAP_OK || (error == SOAP_HREF && !isNamed(soap, tag)))
        return false;
    soap->error = error;
    return true;
}

}  // namespace

extern "C" {

void *velsms_id_enter(struct soap *soap, const char *id, void *p, int t, size_t n, const char *type,
                      const char *arrayType,
                      void *(*finstantiate)(struct soap *, int, const char *, const char *, size_t *),
                      int (*fbase)(int, int))
{
    if (const int error = refusal(soap, id, t)) {
        soap->error = error;
        return nullptr;
    }
    return soap_id_enter(soap, id, p, t, n, type, arrayType, finstantiate, fbase);
}

int *velsms_inint(struct soap *soap, const char *tag, int *p, const char *type, int t)
{
    return refusesNextElement(soap, tag, t) ? nullptr : soap_inint(soap, tag, p, type, t);
}

char *velsms_inbyte(struct soap *soap, const char *tag, char *p, const char *type, int t)
{
    return refusesNextElement(soap, tag, t) ? nullptr : soap_inbyte(soap, tag, p, type, t);
}

char **velsms_instring(struct soap *soap, const char *tag, char **p, const char *type, int t, int flag, long minlen,
                       long maxlen, const char *pattern)
{
    if (refusesNextElement(soap, tag, t))
        return nullptr;
    return soap_instring(soap, tag, p, type, t, flag, minlen, maxlen, pattern);
}

wchar_t **velsms_inwstring(struct soap *soap, const char *tag, wchar_t **p, const char *type, int t, int flag,
                           long minlen, long maxlen, const char *pattern)
{
    if (refusesNextElement(soap, tag, t))
        return nullptr;
    return soap_inwstring(soap, tag, p, type, t, flag, minlen, maxlen, pattern);
}

}  // extern "C"
