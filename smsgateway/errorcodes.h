// The runtime's error codes, numbered as this library documents them (see
// velsms.h).  The numbering is that of the gSOAP release the callers were
// written against; the runtime in use numbers several errors differently.
#pragma once

namespace velsms {

// Documented numbers of the errors that the library itself decides.
enum DocumentedError : int {
    EndOfFile = -1,
    ClientFault = 1,
    ServerFault = 2,
    TagMismatch = 3,
    TypeMismatch = 4,
    SyntaxError = 5,
    MustUnderstand = 8,
    OtherFault = 12,
    OutOfMemory = 15,
    NetworkError = 21,
    HttpError = 22,
    SecureHttp = 23,
    CompressedAnswer = 24,
    VersionMismatch = 32,
};

// Translates a runtime error code; HTTP status codes (100-999) pass
// unchanged.  0 stays 0.
int documentedError(int runtimeError);

}  // namespace velsms
