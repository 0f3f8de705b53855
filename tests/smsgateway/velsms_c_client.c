/* A plain C program that loads libVelsms.so with dlopen, as a C caller
   would, and checks the documented results against a small gateway of its
   own on 127.0.0.1 (one thread, canned answers, bounded waits). */
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gatewayconfig.h"

/* Milliseconds each poll waits, so a stalled peer ends the run instead of hanging it. */
#define WAIT_MS 5000
#define ENVELOPE_OPEN \
    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
#define ENVELOPE_CLOSE "</s:Body></s:Envelope>"
/* Builds a whole SOAP body at compile time by joining string literals: an opResponse holding an
   opReturn with the value, in the gateway namespace. */
#define RESPONSE(op, value) \
    ENVELOPE_OPEN "<g:" op "Response xmlns:g=\"" VELSMS_NAMESPACE_URI "\"><g:" op "Return>" value \
                  "</g:" op "Return></g:" op "Response>" ENVELOPE_CLOSE

/* Answers in call order: the i-th accepted connection gets bodies[i] with statuses[i], matching
   the order of main's calls. */
static const char *const bodies[] = {
    RESPONSE("validateUser", "1"),
    RESPONSE("getUserInfo", "user&lt;remainFee&gt;37&lt;/remainFee&gt;"),
    RESPONSE("getUserInfo", "user&lt;remainFee&gt;37&lt;/remainFee&gt;"),
    ENVELOPE_OPEN "<s:Fault><faultcode>s:Server</faultcode><faultstring>busy</faultstring></s:Fault>" ENVELOPE_CLOSE,
    "<html>missing</html>",
};
static const int statuses[] = {200, 200, 200, 500, 404};
/* Five answers for the five calls in main that reach the gateway. */
#define ANSWERS (int)(sizeof statuses / sizeof statuses[0])

static int listener = -1;

/* True only when the socket turns readable, or a connection waits on the listener, within WAIT_MS. */
static int readable(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, WAIT_MS) > 0;
}

/* Reads one request: the head, then Content-Length bytes of body. */
static void read_request(int fd)
{
    /* One byte is kept for the terminator, so strstr can scan what has arrived. */
    char data[65536];
    size_t used = 0;
    long expected = -1;
    while (used < sizeof data - 1 && readable(fd)) {
        ssize_t n = recv(fd, data + used, sizeof data - 1 - used, 0);
        if (n <= 0)
            return;
        used += (size_t)n;
        data[used] = '\0';
        char *end = strstr(data, "\r\n\r\n");
        /* Once the head is complete, expected = head length + 4 for the blank line +
           Content-Length: a head ending at offset 150 with Content-Length 300 gives 454. */
        if (end && expected < 0) {
            char *length = strstr(data, "Content-Length:");
            /* 15 is the length of "Content-Length:", so atol starts at the number. */
            expected = (end - data) + 4 + (length ? atol(length + 15) : 0);
        }
        if (expected >= 0 && (long)used >= expected)
            return;
    }
}

/* Serves at most ANSWERS connections one at a time, stopping early when none arrives within
   WAIT_MS. */
static void *serve(void *unused)
{
    (void)unused;
    for (int i = 0; i < ANSWERS && readable(listener); ++i) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0)
            break;
        /* The whole request is read before answering, so the answer does not arrive while the
           client is still writing. */
        read_request(fd);
        char answer[4096];
        int n = snprintf(answer, sizeof answer,
                         "HTTP/1.1 %d Status\r\nContent-Type: text/xml\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n%s",
                         statuses[i], strlen(bodies[i]), bodies[i]);
        /* MSG_NOSIGNAL turns a gone client into a failed send instead of SIGPIPE. */
        send(fd, answer, (size_t)n, MSG_NOSIGNAL);
        close(fd);
    }
    return NULL;
}

static int failures = 0;

/* Counts mismatches instead of stopping, so every check runs. */
static void expect(const char *what, int actual, int expected)
{
    if (actual != expected) {
        fprintf(stderr, "%s: got %d, expected %d\n", what, actual, expected);
        ++failures;
    }
}

/* Exits when a symbol is missing, so no call goes through a null pointer. */
static void *function(void *library, const char *name)
{
    void *f = dlsym(library, name);
    if (!f) {
        fprintf(stderr, "%s is not exported\n", name);
        exit(1);
    }
    return f;
}

int main(void)
{
    /* RTLD_NOW resolves every symbol at load, so a missing dependency fails here. */
    void *library = dlopen(VELSMS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "cannot load the library: %s\n", dlerror());
        return 1;
    }
    int (*setWebService)(const char *) = (int (*)(const char *))function(library, "setWebService");
    int (*releaseAll)(void) = (int (*)(void))function(library, "releaseAll");
    int (*validateUser)(const char *, const char *) = (int (*)(const char *, const char *))function(library, "validateUser");
    int (*getUserInfo)(const char *, const char *, char **) =
        (int (*)(const char *, const char *, char **))function(library, "getUserInfo");
    int (*getBalance)(const char *, const char *) = (int (*)(const char *, const char *))function(library, "getBalance");
    int (*sendMessage)(const char *, const char *, const char *, const char *) =
        (int (*)(const char *, const char *, const char *, const char *))function(library, "sendMessage");

    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    listener = socket(AF_INET, SOCK_STREAM, 0);
    /* Port 0 from the memset lets the kernel choose; getsockname reads it back for the URL. */
    if (listener < 0 || bind(listener, (struct sockaddr *)&address, sizeof address) != 0 || listen(listener, 4) != 0
        || getsockname(listener, (struct sockaddr *)&address, &length) != 0) {
        perror("listen");
        return 1;
    }
    pthread_t server;
    /* Calls below are made one after another, so each takes the next answer in the tables. */
    pthread_create(&server, NULL, serve, NULL);

    char url[128];
    snprintf(url, sizeof url, "http://127.0.0.1:%d/VelsmsPlatform/services/BusinessService", ntohs(address.sin_port));
    expect("setWebService", setWebService(url), 0);

    expect("validateUser", validateUser("acct", "secret"), 1);
    char text[2048];
    char *buffer = text;
    /* The library receives the address of a pointer into this 2048-byte array. */
    expect("getUserInfo", getUserInfo("acct", "secret", &buffer), 0);
    if (strcmp(text, "user<remainFee>37</remainFee>") != 0) {
        fprintf(stderr, "getUserInfo copied \"%s\"\n", text);
        ++failures;
    }
    expect("getBalance", getBalance("acct", "secret"), 37);
    expect("sendMessage answered with a Server fault", sendMessage("acct", "secret", "138", "hello"), -102);
    expect("validateUser answered with 404", validateUser("acct", "secret"), -504);
    /* No answer is served for this call or the last one; serve has already used all five. */
    expect("validateUser without a password", validateUser("acct", NULL), -200);
    expect("releaseAll", releaseAll(), 0);
    expect("validateUser without an endpoint", validateUser("acct", "secret"), -121);

    /* serve ends after its fifth answer, so the join returns. */
    pthread_join(server, NULL);
    close(listener);
    dlclose(library);
    if (failures)
        return 1;
    puts("all documented results seen");
    return 0;
}
