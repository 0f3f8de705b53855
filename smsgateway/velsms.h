/*
 * Velsms: client of the SMS gateway's web service.
 *
 * Every function returns a plain int.  The gateway calls return the service's
 * integer result (or 0 once a text result has been copied), -200 when a
 * required argument is NULL, and -100 minus an error code when the call fails:
 *   -99  connection broke off        -101 Client/Sender fault
 *   -102 Server/Receiver fault        -103 unexpected element or namespace
 *   -104 value of the wrong type      -105 mismatched end tag
 *   -108 must-understand              -112 any other fault
 *   -115 out of memory                -117 one id on two elements
 *   -118 reference to a missing id    -119 one id for two types
 *   -121 network failure, or no endpoint set
 *   -122 malformed HTTP answer        -123 "https:" endpoint
 *   -124 compressed answer            -132 answer is no SOAP envelope
 *   -100 - s  refused HTTP status s (-504 for 404, -402 for 302, ...)
 *
 * Texts are the program's UTF-8 strings.  msgText is sent as Unicode; the
 * other request texts go out byte for byte.  Text results arrive in UTF-8,
 * except getReceivedMsg, which hands back one byte per received character:
 * the low 8 bits of its code, or '?' where those are all zero.
 *
 * outText is the address of the caller's pointer to its buffer.  At most
 * VELSMS_TEXT_BUFFER bytes are written, the terminating zero included; a
 * longer text is cut at a character boundary.  Nothing is written when the
 * call fails.
 *
 * The settings (endpoint, proxy) are process-wide; the calls block until the
 * gateway answers, the connection fails or the call runs out of time.  A
 * connection may take 10 s and a whole call 30 s; a call that runs out of
 * time returns -121, as for a gateway that cannot be reached.  The
 * environment variables VELSMS_CONNECT_TIMEOUT and VELSMS_CALL_TIMEOUT (whole
 * seconds, 1 to 3600, read at each call) change them.
 */
#ifndef VELSMS_H
#define VELSMS_H

#define VELSMS_TEXT_BUFFER 2048
#define VELSMS_MISSING_ARGUMENT (-200)

#if defined(__GNUC__)
#define VELSMS_API __attribute__((visibility("default")))
#else
#define VELSMS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

VELSMS_API int getBalance(const char *account, const char *password);
VELSMS_API int getReceipt(const char *account, const char *password, const char *taskID, char **outText);
VELSMS_API int getReceivedMsg(const char *account, const char *password, int param, char **outText);
VELSMS_API int getTimelySendStatus(const char *account, const char *password, const char *datetime_from,
                                   const char *datetime_to, char **outText);
VELSMS_API int getUserInfo(const char *account, const char *password, char **outText);
VELSMS_API int modifyPassword(const char *account, const char *oldPassword, const char *newPassword);
VELSMS_API int releaseAll(void);
VELSMS_API int sendBatchMessage(const char *account, const char *password, const char *destmobile,
                                const char *msgText);
VELSMS_API int sendMessage(const char *account, const char *password, const char *destmobile, const char *msgText);
VELSMS_API int sendTimelyMessage(const char *account, const char *password, const char *sendDateTime,
                                 const char *destmobile, const char *msgText);
VELSMS_API int setProxy(const char *host, int port, const char *user, const char *password);
VELSMS_API int setWebService(const char *url);
VELSMS_API int validateUser(const char *account, const char *password);

#ifdef __cplusplus
}
#endif

#endif
