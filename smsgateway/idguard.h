// Ids of an answer's elements, checked before the runtime registers them.
//
// Each element that carries an id is registered under it, so that references
// (href) can find its value.  An id given to a second element, or to an
// element of another type than a reference to it asked for, is refused here
// with the runtime's own verdict (duplicate id, incompatible reference) before
// the runtime sees it: on its way to that verdict the runtime copies the id
// onto itself, an overlapping copy.
//
// The generated readers call these functions in place of the runtime's ones
// of the same name without the prefix (see CMakeLists.txt); the library's own
// readers call them directly.
#pragma once

#include <stdsoap2.h>

extern "C" {

void *velsms_id_enter(struct soap *soap, const char *id, void *p, int t, size_t n, const char *type,
                      const char *arrayType,
                      void *(*finstantiate)(struct soap *, int, const char *, const char *, size_t *),
                      int (*fbase)(int, int));

// The runtime's readers of simple values register the element's id
// themselves; these look at the element first.
int *velsms_inint(struct soap *soap, const char *tag, int *p, const char *type, int t);
char *velsms_inbyte(struct soap *soap, const char *tag, char *p, const char *type, int t);
char **velsms_instring(struct soap *soap, const char *tag, char **p, const char *type, int t, int flag, long minlen,
                       long maxlen, const char *pattern);
wchar_t **velsms_inwstring(struct soap *soap, const char *tag, wchar_t **p, const char *type, int t, int flag,
                           long minlen, long maxlen, const char *pattern);

}  // extern "C"
