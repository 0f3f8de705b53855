// The library on the network: refused and failed connections, HTTP status
// answers, compressed and cut answers, the empty endpoint, the proxy path
// with Basic credentials, the bound on the caller's buffer, and gateways that
// never answer.
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gatewaytest.h"
#include "silentgateway.h"
#include "soapanswers.h"

using answers::envelope11;
using answers::http;
using answers::response;
using answers::returned;

namespace {

// Path appended to every endpoint URL built here; the proxy tests compare it inside the request
// line, so the direct and proxied URLs must share it.
const std::string gatewayPath = "/VelsmsPlatform/services/BusinessService";

// A port on 127.0.0.1 that refuses connections: bound but not listening,
// and held, so that no other test can take it meanwhile.
class ClosedPort
{
public:
    ClosedPort() : socket_(socket(AF_INET, SOCK_STREAM, 0))
    {
        // Value-initialised, so sin_port is 0 and bind asks the kernel for any free loopback port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // getsockname writes back the port actually bound; without it port_ would stay 0. A failed
        // socket() also ends here, since bind on -1 fails.
        if (bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("cannot bind a port");
        port_ = ntohs(address.sin_port);
    }
    // Closing releases the port; until then connections to it are refused because listen is never
    // called.
    ~ClosedPort() { close(socket_); }
    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

// Collects what is written to one file descriptor while it lives.
class OutputCapture
{
public:
    // Redirects fd into a pipe for the object's life; restore undoes it and returns what was
    // written.
    explicit OutputCapture(int fd) : fd_(fd)
    {
        if (pipe(pipe_) != 0)
            qFatal("pipe");
        // Non-blocking read end, so the drain loop in restore stops on an empty pipe instead of
        // waiting.
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        // Flushes every stdio stream before the swap, so text buffered earlier does not land in
        // the pipe.
        fflush(nullptr);
        saved_ = dup(fd_);
        dup2(pipe_[1], fd_);
    }
    ~OutputCapture() { restore(); }

    // Idempotent: the first call puts fd back and drains the pipe; later calls, including the
    // destructor's, return the same captured text.
    std::string restore()
    {
        if (saved_ >= 0) {
            // Pushes output still held by stdio into the pipe before the descriptor is switched
            // back.
            fflush(nullptr);
            dup2(saved_, fd_);
            close(saved_);
            // With fd restored and this end closed, no writer remains, so read returns 0 once the
            // pipe is empty.
            close(pipe_[1]);
            saved_ = -1;
            char buffer[4096];
            ssize_t n;
            while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0)
                captured_.append(buffer, std::size_t(n));
            close(pipe_[0]);
        }
        return captured_;
    }

private:
    int fd_;
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::string captured_;
};

// Canned answer carrying return value 1, the result the proxy tests expect from validateUser.
std::string validateSuccess()
{
    return answers::success("validateUser", "1");
}

}  // namespace

// Every test talks to the shared mock gateway, reset before each test; the time-out variables some
// tests set are cleared after each.
class TestTransport : public QObject
{
    Q_OBJECT

    GatewayFixture gateway;

    // The mock stands in as the proxy while the endpoint names another host, so a request reaching
    // the mock shows it went through the proxy. The call's result goes out through result; if no
    // request arrived, a default request is returned and the caller's header checks fail.
    ReceivedRequest throughProxy(const char *user, const char *password, int *result)
    {
        setProxy("127.0.0.1", gateway.mock->port(), user, password);
        setWebService(("http://gateway.example:8080" + gatewayPath).c_str());
        gateway.mock->answer(validateSuccess());
        *result = validateUser("acct", "secret");
        ReceivedRequest request;
        if (!gateway.mock->takeRequest(request))
            qWarning("the mock received no request");
        return request;
    }

private slots:
    // Clears queued answers and recorded requests, so nothing from an earlier test is seen.
    void init() { gateway.reset(); }
    // Unsets the time-outs, so later tests do not inherit the short values set here.
    void cleanup()
    {
        qunsetenv("VELSMS_CONNECT_TIMEOUT");
        qunsetenv("VELSMS_CALL_TIMEOUT");
    }

    // A gateway that takes the request and never answers holds a call only
    // for the call's time, which ends as an unreachable gateway does.
    void silentGateway_data()
    {
        // One row per function, so each call path meets the same silent server.
        QTest::addColumn<QString>("function");
        QTest::newRow("getUserInfo") << "getUserInfo";
        QTest::newRow("validateUser") << "validateUser";
        QTest::newRow("getBalance") << "getBalance";
    }

    void silentGateway()
    {
        QFETCH(QString, function);
        // A one-second call limit: the elapsed check allows 900 ms for timer slack and up to 10 s
        // before failing.
        qputenv("VELSMS_CALL_TIMEOUT", "1");
        const SilentGateway silent;
        setWebService(silent.url().c_str());
        TextBuffer buffer;
        QElapsedTimer clock;
        clock.start();
        int result = 0;
        // Dispatch by row name; only getUserInfo takes a buffer, which must be left untouched.
        if (function == QLatin1String("getUserInfo"))
            result = getUserInfo("acct", "secret", buffer.address());
        else if (function == QLatin1String("validateUser"))
            result = validateUser("acct", "secret");
        else
            result = getBalance("acct", "secret");
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(result, -121);
        QVERIFY(buffer.isUntouched());
        // Exactly one accepted connection shows the request got through, so the wait that ended
        // was the call's, not the connection's.
        QCOMPARE(silent.acceptedCount(), 1);
        // It waited for the answer, and gave up at the end of the call.
        QVERIFY2(elapsed >= 900 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    }

    // A server whose queue is full never completes the connection: the
    // connection's own time-out ends the call, long before the call's.
    void connectionNeverCompletes()
    {
        // Connect limit 1 s against a call limit of 60 s: ending in under 20 s can only come from
        // the connect limit.
        qputenv("VELSMS_CONNECT_TIMEOUT", "1");
        qputenv("VELSMS_CALL_TIMEOUT", "60");
        const SilentGateway full(SilentGateway::Mode::FullQueue);
        setWebService(full.url().c_str());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(validateUser("acct", "secret"), -121);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }

    // An answer that comes within the time is read as always.
    void answerWithinTheTime()
    {
        // A ready answer arrives well inside five seconds, so the limit must not disturb a normal
        // reply.
        qputenv("VELSMS_CALL_TIMEOUT", "5");
        gateway.mock->answer(answers::success("validateUser", "1"));
        QCOMPARE(validateUser("acct", "secret"), 1);
    }

    void refusedConnection()
    {
        TextBuffer buffer;
        const ClosedPort closed;
        // Endpoint on the held closed port, so the connect is refused.
        setWebService(("http://127.0.0.1:" + std::to_string(closed.port()) + gatewayPath).c_str());
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), -121);
        QVERIFY(buffer.isUntouched());
    }

    void unknownHost()
    {
        // The .invalid top-level domain is reserved and never resolves, so the name lookup fails.
        setWebService(("http://no-such-host.invalid:8080" + gatewayPath).c_str());
        QCOMPARE(validateUser("acct", "secret"), -121);
    }

    void secureEndpoint()
    {
        // https scheme against the plain mock port; the expected -123 differs from the -121 of
        // unreachable gateways.
        setWebService(("https://127.0.0.1:" + std::to_string(gateway.mock->port()) + gatewayPath).c_str());
        QCOMPARE(validateUser("acct", "secret"), -123);
    }

    void httpStatus_data()
    {
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<int>("result");
        const std::string page = "<html><body>Not here</body></html>";
        // Each row is a raw answer and the result validateUser must return; http() builds it from
        // status, body, extra headers and content type.
        QTest::newRow("404") << http(404, page, {}, "text/html") << -504;
        QTest::newRow("401") << http(401, page, "WWW-Authenticate: Basic realm=\"gw\"\r\n", "text/html") << -501;
        QTest::newRow("407") << http(407, page, "Proxy-Authenticate: Basic realm=\"proxy\"\r\n", "text/html") << -507;
        QTest::newRow("503") << http(503, page, {}, "text/html") << -603;
        // The redirect is reported as its own result; no second request goes to Location.
        QTest::newRow("302 is not followed") << http(302, page, "Location: http://elsewhere/\r\n", "text/html") << -402;
        QTest::newRow("202 without a body") << http(202, "") << -302;
        // Built by hand: a bare status line with no headers or body.
        QTest::newRow("204") << std::string("HTTP/1.1 204 No Content\r\n\r\n") << -304;
        QTest::newRow("202 with a SOAP body") << http(202, envelope11(response("validateUser", returned("validateUser", "1"))))
                                              << 1;
        // An interim 100 answer comes first; the final 200 after it is the one read, giving 1.
        QTest::newRow("100 Continue first") << "HTTP/1.1 100 Continue\r\n\r\n" + validateSuccess() << 1;
        const std::string body = envelope11(response("validateUser", returned("validateUser", "1")));
        // The body is sent as two chunks: size-10 bytes, its length in hex, then 10 bytes (hex a),
        // then the zero-length last chunk. A 300-byte body gives chunks 122 and a.
        QTest::newRow("chunked") << "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n"
                + QByteArray::number(qulonglong(body.size() - 10), 16).toStdString() + "\r\n" + body.substr(0, body.size() - 10)
                + "\r\na\r\n" + body.substr(body.size() - 10) + "\r\n0\r\n\r\n"
                                 << 1;
    }

    void httpStatus()
    {
        QFETCH(std::string, answer);
        QFETCH(int, result);
        gateway.mock->answer(answer);
        QCOMPARE(validateUser("acct", "secret"), result);
    }

    void compressedAnswer_data()
    {
        QTest::addColumn<std::string>("encoding");
        QTest::newRow("gzip") << std::string("gzip");
        QTest::newRow("x-gzip") << std::string("x-gzip");
        QTest::newRow("deflate") << std::string("deflate");
    }

    void compressedAnswer()
    {
        QFETCH(std::string, encoding);
        // The same 8 bytes serve as body for every encoding named in the header, and every row
        // expects -124.
        gateway.mock->answer(http(200, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8), "Content-Encoding: " + encoding + "\r\n"));
        QCOMPARE(validateUser("acct", "secret"), -124);
    }

    void cutConnection_data()
    {
        QTest::addColumn<std::string>("answer");
        const std::string whole = answers::success("getUserInfo", "text");
        // Offset of the first body byte, just past the blank line that ends the head.
        const std::size_t bodyStart = whole.find("\r\n\r\n") + 4;
        // Empty answer: the mock closes without writing anything.
        QTest::newRow("closed without an answer") << std::string();
        QTest::newRow("inside the HTTP head") << whole.substr(0, 30);
        QTest::newRow("inside the envelope's start tag") << whole.substr(0, bodyStart + 50);
        // Drops the last 30 bytes, so the closing tags never arrive.
        QTest::newRow("inside the envelope") << whole.substr(0, whole.size() - 30);
    }

    void cutConnection()
    {
        QFETCH(std::string, answer);
        TextBuffer buffer;
        gateway.mock->answer(answer);
        // Every cut gives -99 and leaves the buffer as it was.
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), -99);
        QVERIFY(buffer.isUntouched());
    }

    // A peer that hangs up while a long request is still being written must
    // neither kill the process (SIGPIPE) nor pass for an answer.
    void peerHangsUpWhileSending()
    {
        // The mock closes on the next request while a 4 MiB message is still being written; the
        // result must be -99 and the process must survive.
        gateway.mock->refuseNextRequest();
        const std::string longMessage(4 * 1024 * 1024, 'x');
        QCOMPARE(sendMessage("acct", "secret", "138", longMessage.c_str()), -99);
    }

    // Without an endpoint no connection is made, and the request (with its
    // password) is never written to standard output instead.
    void emptyEndpoint_data()
    {
        // how: 0 calls releaseAll only, 1 sets an empty URL, 2 calls releaseAll then passes a null
        // URL.
        QTest::addColumn<int>("how");
        QTest::newRow("after releaseAll") << 0;
        QTest::newRow("set to empty") << 1;
        QTest::newRow("releaseAll, then a null URL") << 2;
    }

    void emptyEndpoint()
    {
        QFETCH(int, how);
        if (how == 0 || how == 2)
            releaseAll();
        if (how == 1)
            setWebService("");
        if (how == 2)
            setWebService(nullptr);
        TextBuffer buffer;
        OutputCapture out(STDOUT_FILENO);
        OutputCapture err(STDERR_FILENO);
        const int result = getUserInfo("acct", "secret", buffer.address());
        // Restored before the QCOMPAREs, so a failing check's message reaches the real console.
        const std::string written = out.restore() + err.restore();
        QCOMPARE(result, -121);
        QVERIFY(buffer.isUntouched());
        QCOMPARE(written, std::string());
        // No connection at the mock shows no request left the library.
        QCOMPARE(gateway.mock->connectionCount(), 0);
    }

    void nothingWrittenToTheConsole()
    {
        OutputCapture out(STDOUT_FILENO);
        OutputCapture err(STDERR_FILENO);
        // A Server fault first, then a success, so both the failure and success paths are checked
        // for console output.
        gateway.mock->answer(answers::fault11("soapenv:Server"));
        const int failed = modifyPassword("acct", "old-secret", "new-secret");
        gateway.mock->answer(answers::success("modifyPassword", "1"));
        const int succeeded = modifyPassword("acct", "old-secret", "new-secret");
        const std::string written = out.restore() + err.restore();
        QCOMPARE(failed, -102);
        QCOMPARE(succeeded, 1);
        QCOMPARE(written, std::string());
    }

    void proxyWithCredentials()
    {
        int result = 0;
        // The password holds a colon, checked to pass unchanged into the Basic value.
        const ReceivedRequest request = throughProxy("user", "pa:ss", &result);
        QCOMPARE(result, 1);
        // Through a proxy the request line carries the absolute URL, not only the path.
        QCOMPARE(request.requestLine, "POST http://gateway.example:8080" + gatewayPath + " HTTP/1.1");
        QStringList names;
        for (const auto &header : request.headers)
            names << QString::fromStdString(header.first);
        // Header names in the order they were sent; the order itself is compared.
        QCOMPARE(names, QStringList({"Host", "User-Agent", "Content-Type", "Content-Length", "Connection",
                                     "Proxy-Authorization", "SOAPAction"}));
        QCOMPARE(request.header("Host"), std::string("gateway.example:8080"));
        QCOMPARE(request.header("Proxy-Authorization"), std::string("Basic dXNlcjpwYTpzcw=="));
        // Proxy credentials must not also appear as server Authorization.
        QCOMPARE(request.header("Authorization"), std::string());
    }

    // Credentials go out even when both are empty: a lone colon.
    void proxyWithEmptyCredentials()
    {
        int result = 0;
        const ReceivedRequest request = throughProxy(nullptr, nullptr, &result);
        QCOMPARE(result, 1);
        // Null user and password still yield a Basic header, encoding only the separator.
        QCOMPARE(request.header("Proxy-Authorization"), std::string("Basic Og=="));
    }

    // An empty host switches the proxy off but keeps user and password,
    // which a later proxy uses when it is given none.
    void proxyCredentialsOutliveTheProxy()
    {
        // Empty host and port 0 switch the proxy off while u2 and p2 are stored.
        setProxy("", 0, "u2", "p2");
        gateway.mock->answer(validateSuccess());
        QCOMPARE(validateUser("acct", "secret"), 1);
        ReceivedRequest direct;
        QVERIFY(gateway.mock->takeRequest(direct));
        // A direct request puts only the path in the request line and carries no proxy header.
        QCOMPARE(direct.requestLine, "POST " + gatewayPath + " HTTP/1.1");
        QCOMPARE(direct.header("Proxy-Authorization"), std::string());

        int result = 0;
        // Null credentials for the new proxy, so the stored u2 and p2 are sent.
        const ReceivedRequest proxied = throughProxy(nullptr, nullptr, &result);
        QCOMPARE(result, 1);
        QCOMPARE(proxied.header("Proxy-Authorization"), std::string("Basic dTI6cDI="));
    }

    void releaseAllForgetsTheProxy()
    {
        // The proxy points at a refusing port: had releaseAll kept it, the call below would fail
        // instead of reaching the mock.
        const ClosedPort closed;
        setProxy("127.0.0.1", closed.port(), "u", "p");
        releaseAll();
        // The endpoint is set again after releaseAll.
        setWebService(gateway.mock->url().c_str());
        gateway.mock->answer(validateSuccess());
        QCOMPARE(validateUser("acct", "secret"), 1);
        ReceivedRequest request;
        QVERIFY(gateway.mock->takeRequest(request));
        QCOMPARE(request.header("Proxy-Authorization"), std::string());
    }

    // The caller's buffer receives at most 2048 bytes, the terminator
    // included, and never half a character.
    void textBound_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("copied");
        // 2047 bytes plus the terminator fill the 2048 exactly.
        const std::string fits(2047, 'x');
        QTest::newRow("fits exactly") << fits << fits;
        QTest::newRow("longer") << std::string(5000, 'x') << fits;
        // 2046 bytes plus a three-byte sequence is 2049, which with the terminator overflows; the
        // whole sequence is dropped, leaving 2046 rather than 2047.
        QTest::newRow("character across the bound") << std::string(2046, 'x') + "\xE4\xB8\xAD" << std::string(2046, 'x');
    }

    void textBound()
    {
        QFETCH(std::string, text);
        QFETCH(std::string, copied);
        TextBuffer buffer;
        gateway.mock->answer(http(200, envelope11(response("getReceipt", returned("getReceipt", text)))));
        // A cut text still returns 0.
        QCOMPARE(getReceipt("acct", "secret", "1", buffer.address()), 0);
        QCOMPARE(buffer.text(), copied);
        // Nothing was written past the buffer's end.
        QVERIFY(buffer.guardZoneIntact());
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_velsms_transport.moc"
