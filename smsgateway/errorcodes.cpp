/*
 * Maps runtime error codes onto the library's documented numbers. HTTP statuses pass through
 * unchanged, related runtime codes collapse onto one documented number, and any code not listed
 * becomes OtherFault, so a failure never reads as 0.
 */
#include "errorcodes.h"

#include <stdsoap2.h>

namespace velsms {

int documentedError(int runtimeError)
{
    // Checked first, so a status such as 404 is returned as 404 before any runtime code is
    // matched.
    if (runtimeError >= 100 && runtimeError <= 999)
        return runtimeError;  // HTTP status
    switch (runtimeError) {
    case SOAP_OK: return 0;
    case SOAP_EOF: return EndOfFile;
    case SOAP_CLI_FAULT: return ClientFault;
    case SOAP_SVR_FAULT: return ServerFault;
    // Every failure to find or validate an expected element is reported as TagMismatch.
    case SOAP_TAG_MISMATCH:
    case SOAP_NO_TAG:
    case SOAP_NAMESPACE:
    case SOAP_REQUIRED:
    case SOAP_PROHIBITED:
    case SOAP_OCCURS:
    case SOAP_FIXED:
    case SOAP_PATTERN: return TagMismatch;
    case SOAP_TYPE:
    case SOAP_EMPTY:
    case SOAP_LENGTH: return TypeMismatch;
    case SOAP_SYNTAX_ERROR:
    case SOAP_END_TAG:
    case SOAP_UTF_ERROR: return SyntaxError;
    case SOAP_IOB: return 7;
    case SOAP_MUSTUNDERSTAND: return MustUnderstand;
    case SOAP_FAULT: return OtherFault;
    // Each of these limit failures is reported as OutOfMemory.
    case SOAP_EOM:
    case SOAP_MOE:
    case SOAP_LEVEL: return OutOfMemory;
    case SOAP_NULL: return 16;
    case SOAP_DUPLICATE_ID: return 17;
    case SOAP_MISSING_ID: return 18;
    case SOAP_HREF: return 19;
    case SOAP_UDP_ERROR: return 20;
    case SOAP_TCP_ERROR:
    case SOAP_FD_EXCEEDED: return NetworkError;
    case SOAP_HTTP_ERROR:
    case SOAP_HDR:
    case SOAP_HTTP_METHOD:
    case SOAP_NTLM_ERROR: return HttpError;
    case SOAP_SSL_ERROR: return SecureHttp;
    case SOAP_ZLIB_ERROR: return CompressedAnswer;
    case SOAP_VERSIONMISMATCH: return VersionMismatch;
    default: return OtherFault;  // no failure of a call may go unreported
    }
}

}  // namespace velsms
