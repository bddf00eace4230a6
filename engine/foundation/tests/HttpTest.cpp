// The HTTP client against a small scripted server that the test runs on
// 127.0.0.1 on an ephemeral port (the client's port seam points at it), with
// downloads into a temporary folder; and base64 and URL encoding.

#include "engine/foundation/Http.h"

#include <SDL_mutex.h>
#include <SDL_timer.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Base64.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Thread.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

using qvtest::ReadBytes;
using qvtest::WriteBytes;

//-----------------------------------------------------------------------------
// The test server: one scripted exchange per connection, then it stops by
// itself. Every wait is for the client's next step; its bound only tells a
// hang, never a client slowed down by a busy machine.

constexpr int kHangMilliseconds = 300 * 1000;

struct Exchange {
    std::string response;
    size_t splitAt = 0;     // send this many bytes, pause, then the rest
    int delayMs = 0;        // before the first byte
    int pauseMs = 0;        // between the two parts
    bool resetAtOnce = false;  // accept, then reset without reading
    bool holdUntilHungUp = false;  // silence until the client closes its end
};

class TestServer {
public:
    explicit TestServer(std::vector<Exchange> script) : exchanges(std::move(script)) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 4);
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Serve(); });
    }

    ~TestServer() {
        if (worker.joinable())
            worker.join();
        close(listener);
    }

    void Join() {
        if (worker.joinable())
            worker.join();
    }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> guard(mutex);
        return requests;
    }

    uint16_t port = 0;

private:
    void Serve() {
        for (const Exchange& exchange : exchanges) {
            pollfd waitFor = {listener, POLLIN, 0};
            if (poll(&waitFor, 1, kHangMilliseconds) <= 0)
                return;
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            if (exchange.resetAtOnce) {
                linger reset = {1, 0};
                setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                close(connection);
                continue;
            }
            const std::string request = ReadRequest(connection);
            {
                std::lock_guard<std::mutex> guard(mutex);
                requests.push_back(request);
            }
            SDL_Delay(Uint32(exchange.delayMs));
            const size_t split = exchange.splitAt < exchange.response.size() ? exchange.splitAt : 0;
            SendAll(connection, exchange.response.substr(0, split));
            SDL_Delay(Uint32(exchange.pauseMs));
            SendAll(connection, exchange.response.substr(split));
            if (exchange.holdUntilHungUp)
                WaitForHangUp(connection);
            close(connection);
        }
    }

    static void SendAll(int connection, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            done += size_t(sent);
        }
    }

    // Reads until the client has closed its end: a silence kept for a fixed
    // time could end before a client slowed down by a busy machine has given
    // up on it.
    static void WaitForHangUp(int connection) {
        char buffer[256];
        for (;;) {
            pollfd waitFor = {connection, POLLIN, 0};
            if (poll(&waitFor, 1, kHangMilliseconds) <= 0 || recv(connection, buffer, sizeof(buffer), 0) <= 0)
                return;
        }
    }

    // The header, then Content-Length body bytes and the CR LF after a POST body.
    static std::string ReadRequest(int connection) {
        std::string request;
        size_t wanted = std::string::npos;
        char buffer[4096];
        while (request.size() < (8u << 20) && (wanted == std::string::npos || request.size() < wanted)) {
            pollfd waitFor = {connection, POLLIN, 0};
            if (poll(&waitFor, 1, kHangMilliseconds) <= 0)
                break;
            const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                break;
            request.append(buffer, size_t(count));
            const size_t headerEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headerEnd != std::string::npos) {
                const size_t lengthAt = request.find("Content-Length: ");
                const bool hasLength = lengthAt != std::string::npos && lengthAt < headerEnd;
                const size_t bodyLength = hasLength ? size_t(atoi(request.c_str() + lengthAt + 16)) : 0;
                wanted = headerEnd + 4 + bodyLength + (request.compare(0, 5, "POST ") == 0 ? 2 : 0);
            }
        }
        return request;
    }

    std::vector<Exchange> exchanges;
    int listener = -1;
    std::thread worker;
    std::mutex mutex;
    std::vector<std::string> requests;
};

//-----------------------------------------------------------------------------
// What the callbacks saw. The user values carry a pointer to the recorder.

struct Progress {
    int32_t bytes;
    int32_t expected;
    int32_t phase;
};

struct RequestRecorder {
    std::mutex mutex;
    int completions = 0;
    bool completionHadData = false;
    std::string data;
    bool nulAfterData = false;
    int32_t length = 0;
    int activeDuringCompletion = 0;
    std::string threadName;
    int noData = 0;
    int timeouts = 0;
    float silence = 0.0f;
    std::vector<Progress> progress;
    std::vector<std::pair<std::string, std::string>> renames;
    // When set, the text body's terminator is checked.
    bool expectText = false;

    static RequestRecorder& From(uint64_t value) { return *reinterpret_cast<RequestRecorder*>(uintptr_t(value)); }

    static void OnComplete(const char* bytes, int32_t length, uint64_t value) {
        RequestRecorder& recorder = From(value);
        std::lock_guard<std::mutex> guard(recorder.mutex);
        ++recorder.completions;
        recorder.completionHadData = bytes != nullptr;
        recorder.length = length;
        if (bytes != nullptr && length > 0) {
            recorder.data.assign(bytes, size_t(length));
            if (recorder.expectText)
                recorder.nulAfterData = bytes[length] == '\0';
        }
        recorder.activeDuringCompletion = NHTTPClient::GetActiveThreadCount();
        const char* name = NThreadTagger::GetInstance()->GetThreadName(0).GetString();
        recorder.threadName = name != nullptr ? name : "";
    }
    static void OnNoData(uint64_t value) {
        RequestRecorder& recorder = From(value);
        std::lock_guard<std::mutex> guard(recorder.mutex);
        ++recorder.noData;
    }
    static void OnTimeout(uint64_t value, float elapsed) {
        RequestRecorder& recorder = From(value);
        std::lock_guard<std::mutex> guard(recorder.mutex);
        ++recorder.timeouts;
        recorder.silence = elapsed;
    }
    static void OnProgress(int32_t bytes, int32_t expected, uint64_t value, int32_t phase) {
        RequestRecorder& recorder = From(value);
        std::lock_guard<std::mutex> guard(recorder.mutex);
        recorder.progress.push_back({bytes, expected, phase});
    }

    std::vector<int32_t> Phases() {
        std::vector<int32_t> phases;
        for (const Progress& report : progress)
            phases.push_back(report.phase);
        return phases;
    }
};

RequestRecorder* gRenameRecorder = nullptr;
void OnRename(const NString& finalPath, const NString& partPath) {
    std::lock_guard<std::mutex> guard(gRenameRecorder->mutex);
    gRenameRecorder->renames.push_back({finalPath.c_str(), partPath.c_str()});
}

std::string Body(size_t length) {
    std::string body;
    for (size_t index = 0; index < length; ++index)
        body += char('a' + index * 7 % 26);
    return body;
}

std::string Response(const std::string& status, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n" + body;
}

std::string Checksum(const std::string& bytes) {
    uint32_t checksum = 0;
    for (size_t index = 0; index < bytes.size(); index += 4) {
        uint32_t word = 0;
        for (size_t byte = 0; byte < 4 && index + byte < bytes.size(); ++byte)
            word |= uint32_t(uint8_t(bytes[index + byte])) << (8 * byte);
        checksum ^= word;
    }
    char text[16];
    snprintf(text, sizeof(text), "%08x", checksum);
    return text;
}

class HttpLoggingCore : public NCore {
public:
    const char* GetLocalAppDataPathName() const override { return "Http Test"; }
    const char* GetPublisherName() const override { return "Test Publisher"; }
    bool DoLogging() const override { return logging; }
    bool logging = false;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-http-XXXXXX");
        ASSERT_FALSE(root.empty());
        savedVariables.Save("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        savedCore = NCore::PeekInstance();
        NCore::SetInstance(&core);
        NLogger::DestroyInstance();
        localPath = root + "/download.bin";
        partPath = localPath + ".part";
    }

    void TearDown() override {
        WaitForTransfers();
        NLogger::DestroyInstance();
        NCore::SetInstance(savedCore);
        NHTTPClient::SetPort(80);
        savedVariables.Restore();
        qvtest::RemoveTree(root);
    }

    // Until every transfer thread has ended; the clock only tells a hang.
    static bool WaitForTransfers() {
        const Uint64 hangDeadline = SDL_GetTicks64() + kHangMilliseconds;
        while (NHTTPClient::HasActiveThreads() && SDL_GetTicks64() < hangDeadline)
            SDL_Delay(5);
        return !NHTTPClient::HasActiveThreads();
    }

    NHTTPRequest Request(RequestRecorder& recorder, const char* path = "/file") {
        NHTTPRequest request;
        request.method = NHTTPRequest::METHOD_GET;
        request.host = "127.0.0.1";
        request.resourcePath = path;
        request.referer = "qv-test";
        request.completionCallback = RequestRecorder::OnComplete;
        request.noDataCallback = RequestRecorder::OnNoData;
        request.timeoutCallback = RequestRecorder::OnTimeout;
        request.progressCallback = RequestRecorder::OnProgress;
        const uint64_t value = uint64_t(uintptr_t(&recorder));
        request.completionUserValue = value;
        request.noDataUserValue = value;
        request.timeoutUserValue = value;
        request.progressUserValue = value;
        // Only a hang times out; the test of the time-out sets its own.
        request.timeout = float(kHangMilliseconds) / 1000.0f;
        return request;
    }

    // Starts one request and waits for its end; the mutex is the caller's to
    // destroy once the transfer is over.
    static void StartAndWait(NHTTPRequest& request) {
        SDL_mutex* mutex = NHTTPClient::StartRequest(request);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(request.mutex, mutex);
        ASSERT_TRUE(WaitForTransfers());
        SDL_DestroyMutex(mutex);
    }

    void Run(TestServer& server, NHTTPRequest& request) {
        NHTTPClient::SetPort(server.port);
        StartAndWait(request);
        server.Join();
    }

    static bool Exists(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    std::string root;
    std::string localPath;
    std::string partPath;
    qvtest::SavedVariables savedVariables;
    HttpLoggingCore core;
    NCore* savedCore = nullptr;
};

//-----------------------------------------------------------------------------
// Base64 and URL text

TEST(Base64Test, EncodesAndDecodesRfcVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\x00\xfe", 3), "/wD+"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(encoded);
        char* text = nullptr;
        uint32_t textLength = 99;
        EXPECT_TRUE(Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), uint32_t(plain.size()), &text,
                                 &textLength));
        EXPECT_EQ(std::string(text, textLength), encoded);
        EXPECT_EQ(text[textLength], '\0');
        delete[] text;

        // Padding decodes to zero bytes that the length counts.
        uint8_t* data = nullptr;
        uint32_t dataLength = 0;
        EXPECT_TRUE(Base64Decode(encoded.data(), uint32_t(encoded.size()), &data, &dataLength));
        const size_t padded = (plain.size() + 2) / 3 * 3;
        ASSERT_EQ(dataLength, padded);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), plain.size()), plain);
        for (size_t index = plain.size(); index < padded; ++index)
            EXPECT_EQ(data[index], 0);
        delete[] data;
    }

    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    uint32_t dataLength = 7;
    EXPECT_FALSE(Base64Decode("Zm9vY", 5, &data, &dataLength));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(dataLength, 0u);
}

TEST(URLTextTest, EncodesDecodesAndBuildsQueries) {
    const std::pair<std::string, std::string> encodings[] = {
        {"a b", "a%20b"},
        {"A-Z_0.9~", "A%2DZ%5F0%2E9%7E"},
        {"line\r\nend", "line%0D%0aend"},
        {"x=1&y=%", "x%3D1%26y%3D%25"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"<\"'`{|}>", "%3C%22%27%60%7B%7C%7D%3E"},
    };
    for (const auto& [plain, encoded] : encodings) {
        SCOPED_TRACE(plain);
        char* text = nullptr;
        uint32_t length = 0;
        URLEncode(plain.data(), uint32_t(plain.size()), &text, &length);
        EXPECT_EQ(std::string(text, length), encoded);
        EXPECT_EQ(text[length], '\0');
        delete[] text;
        URLDecode(encoded.data(), uint32_t(encoded.size()), &text, &length);
        EXPECT_EQ(std::string(text, length), plain);
        delete[] text;
    }

    // One decoding per sequence; codes match exactly; a lone '%' stays.
    const std::pair<std::string, std::string> decodings[] = {
        {"%2021", " 21"}, {"%252A", "%2A"}, {"%2a%0A%0a", "%2a%0A\n"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz", "%zz"},
    };
    for (const auto& [encoded, plain] : decodings) {
        SCOPED_TRACE(encoded);
        char* text = nullptr;
        uint32_t length = 0;
        URLDecode(encoded.data(), uint32_t(encoded.size()), &text, &length);
        EXPECT_EQ(std::string(text, length), plain);
        delete[] text;
    }

    NUtilMap<NString, NString> parameters;
    parameters.insert(NString("b c"), NString("name"));
    parameters.insert(NString("1+1"), NString("Zeta"));
    parameters.insert(NString(""), NString("empty"));
    NString query("stale");
    BuildQueryString(parameters, query);
    EXPECT_STREQ(query.c_str(), "Zeta=1%2B1&empty=&name=b%20c");
}

//-----------------------------------------------------------------------------
// Request text

TEST(HttpRequestTextTest, FormatsEachMethodAndRefusesUnsafeText) {
    NHTTPRequest request;
    request.host = "example.test";
    request.resourcePath = "/a?b=1";
    request.referer = "ref";
    request.resumeOffset = 42;

    struct Case {
        uint32_t method;
        const char* userName;
        const char* password;
        const char* contentType;
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        {NHTTPRequest::METHOD_GET, nullptr, nullptr, nullptr, nullptr,
         "GET /a?b=1 HTTP/1.1\r\nHost: example.test\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
         "TE: identity, chunked\r\nConnection: Close\r\nRange: bytes=42-\r\nReferer: ref\r\n\r\n"},
        // A user name alone, or a password alone, sends no credentials.
        {NHTTPRequest::METHOD_GET, "alice", nullptr, nullptr, nullptr,
         "GET /a?b=1 HTTP/1.1\r\nHost: example.test\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
         "TE: identity, chunked\r\nConnection: Close\r\nRange: bytes=42-\r\nReferer: ref\r\n\r\n"},
        {NHTTPRequest::METHOD_GET, nullptr, "pw", nullptr, nullptr,
         "GET /a?b=1 HTTP/1.1\r\nHost: example.test\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
         "TE: identity, chunked\r\nConnection: Close\r\nRange: bytes=42-\r\nReferer: ref\r\n\r\n"},
        {NHTTPRequest::METHOD_GET, "alice", "pw", nullptr, nullptr,
         "GET /a?b=1 HTTP/1.1\r\nHost: example.test\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
         "TE: identity, chunked\r\nAuthorization: Basic YWxpY2U6cHc=\r\nConnection: Close\r\n"
         "Range: bytes=42-\r\nReferer: ref\r\n\r\n"},
        {NHTTPRequest::METHOD_POST, nullptr, nullptr, nullptr, "k=v",
         "POST /a?b=1 HTTP/1.1\r\nHost: example.test\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
         "TE: identity, chunked\r\nConnection: Close\r\nRange: bytes=42-\r\nReferer: ref\r\n"
         "Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nk=v\r\n"},
        {NHTTPRequest::METHOD_POST, "alice", "pw", "application/json", "{}",
         "POST /a?b=1 HTTP/1.1\r\nHost: example.test\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
         "TE: identity, chunked\r\nAuthorization: Basic YWxpY2U6cHc=\r\nConnection: Close\r\n"
         "Range: bytes=42-\r\nReferer: ref\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}\r\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected);
        request.method = test.method;
        request.userName = test.userName;
        request.password = test.password;
        request.contentType = test.contentType;
        request.body = test.body;
        request.bodyLength = test.body != nullptr ? int32_t(strlen(test.body)) : 0;
        int32_t length = -1;
        char* text = NHTTPClient::BuildRequestText(request, &length);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, size_t(length)), test.expected);
        delete[] text;
    }

    // No request text: another method, a missing required text, a header
    // line break, headers that do not fit.
    const std::string longPath = "/" + std::string(600, 'p');
    struct Refusal {
        uint32_t method;
        const char* host;
        const char* path;
        const char* contentType;
    };
    const Refusal refusals[] = {
        {3, "example.test", "/a", nullptr},
        {NHTTPRequest::METHOD_GET, nullptr, "/a", nullptr},
        {NHTTPRequest::METHOD_GET, "example.test", "/a HTTP/1.1\r\nX-Injected: 1", nullptr},
        {NHTTPRequest::METHOD_GET, "example.test\nX: 1", "/a", nullptr},
        {NHTTPRequest::METHOD_POST, "example.test", "/a", "text/plain\r\nX: 1"},
        {NHTTPRequest::METHOD_GET, "example.test", longPath.c_str(), nullptr},
    };
    for (const Refusal& test : refusals) {
        SCOPED_TRACE(test.path);
        request.method = test.method;
        request.host = test.host;
        request.resourcePath = test.path;
        request.contentType = test.contentType;
        int32_t length = -1;
        EXPECT_EQ(NHTTPClient::BuildRequestText(request, &length), nullptr);
        EXPECT_EQ(length, 0);
    }
}

//-----------------------------------------------------------------------------
// Body decoding

TEST(HttpBodyTest, DecodesByFraming) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> headers;
        std::string body;
        bool hasData;
        std::string decoded;
        bool text;
    };
    const Case cases[] = {
        {"length", {{"Content-Length", "5"}, {"Content-Type", "application/octet-stream"}}, "12345extra", true, "12345",
         false},
        {"html", {{"Content-Length", "5"}, {"Content-Type", "text/html; charset=utf-8"}}, "<b/>!", true, "<b/>!", true},
        {"xml", {{"Content-Length", "4"}, {"Content-Type", "Application/XML"}}, "<a/>", true, "<a/>", true},
        // Only the bytes that arrived are copied, whatever was declared.
        {"short", {{"Content-Length", "100"}, {"Content-Type", "text/plain"}}, "cut", true, "cut", true},
        // Every chunk, extensions and trailer skipped.
        {"chunked",
         {{"Transfer-Encoding", "Chunked"}},
         "5;ext=1\r\nhello\r\n7\r\n, world\r\nA\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n",
         true,
         "hello, world0123456789",
         false},
        {"chunked cut", {{"Transfer-Encoding", "chunked"}}, "5\r\nhello\r\n10\r\nshort", true, "helloshort", false},
        {"chunked bad", {{"Transfer-Encoding", "chunked"}}, "zz\r\nhello\r\n", false, "", false},
        // A declared length wins over chunked encoding.
        {"both", {{"Content-Length", "3"}, {"Transfer-Encoding", "chunked"}}, "3\r\nabc\r\n0\r\n\r\n", true, "3\r\n",
         false},
        {"no framing", {{"Content-Type", "text/plain"}}, "whatever", false, "", false},
        {"empty", {{"Content-Length", "0"}}, "", false, "", false},
        {"bad length", {{"Content-Length", "-4"}}, "abcd", false, "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NHTTPRequest request;
        std::string header = "HTTP/1.1 200 OK\r\n";
        for (const auto& [name, value] : test.headers) {
            NHTTPClient::StoreHeader(request, name, value);
            header += std::string(name) + ": " + value + "\r\n";
        }
        header += "\r\n";
        const std::string response = header + test.body;
        request.headerLength = header.size();
        request.responseDataLength = int32_t(response.size());
        request.responseData = new char[response.size()];
        memcpy(request.responseData, response.data(), response.size());

        NHTTPClient::DecodeBody(request);
        EXPECT_EQ(request.responseData != nullptr, test.hasData);
        if (request.responseData != nullptr) {
            EXPECT_EQ(std::string(request.responseData, size_t(request.responseDataLength)), test.decoded);
            if (test.text) {
                EXPECT_EQ(request.responseData[request.responseDataLength], '\0');
            }
        }
        delete[] request.responseData;
        request.responseData = nullptr;
    }
}

//-----------------------------------------------------------------------------
// Transfers

TEST_F(HttpTest, InMemoryGetDeliversBodyWithProgress) {
    const std::string body = Body(3000);
    const std::string headers = "Content-Type: text/plain\r\nContent-Length: 3000\r\n";
    TestServer server({{Response("200 OK", headers, body), 40, 100, 50}});
    RequestRecorder recorder;
    recorder.expectText = true;
    NHTTPRequest request = Request(recorder);
    request.progressInterval = 500;

    NHTTPClient::SetPort(server.port);
    SDL_mutex* mutex = NHTTPClient::StartRequest(request);
    ASSERT_NE(mutex, nullptr);
    // Counted from before the thread started until it has ended.
    EXPECT_EQ(NHTTPClient::GetActiveThreadCount(), 1);
    EXPECT_TRUE(NHTTPClient::HasActiveThreads());
    ASSERT_TRUE(WaitForTransfers());
    server.Join();
    EXPECT_EQ(NHTTPClient::GetActiveThreadCount(), 0);
    // The transfer held its mutex to the end: now it is free.
    EXPECT_EQ(SDL_TryLockMutex(mutex), 0);
    SDL_UnlockMutex(mutex);
    SDL_DestroyMutex(mutex);

    ASSERT_EQ(server.Requests().size(), 1u);
    int32_t length = 0;
    char* expected = NHTTPClient::BuildRequestText(request, &length);
    EXPECT_EQ(server.Requests()[0], std::string(expected, size_t(length)));
    delete[] expected;

    EXPECT_EQ(recorder.completions, 1);
    EXPECT_EQ(recorder.noData, 0);
    EXPECT_EQ(recorder.length, 3000);
    EXPECT_EQ(recorder.data, body);
    EXPECT_TRUE(recorder.nulAfterData);
    EXPECT_EQ(recorder.threadName.rfind("HTTP Thread", 0), 0u) << recorder.threadName;
    EXPECT_GE(recorder.activeDuringCompletion, 1);

    // One report per 500 bytes passed, then the end.
    const int32_t headerSize = int32_t(Response("200 OK", headers, "").size());
    const int32_t total = headerSize + 3000;
    ASSERT_EQ(recorder.progress.size(), size_t(total / 500 + 1));
    for (size_t index = 0; index + 1 < recorder.progress.size(); ++index) {
        const Progress& report = recorder.progress[index];
        if (report.phase == NHTTPRequest::PROGRESS_RECEIVING) {
            EXPECT_EQ(report.expected, -1);
            EXPECT_LE(report.bytes, total);
        } else {
            EXPECT_EQ(report.phase, NHTTPRequest::PROGRESS_RECEIVING_SIZED);
            EXPECT_EQ(report.expected, 3000);
        }
    }
    // The header came in the first 1024 bytes: the last receiving report knows the size.
    const Progress& lastReceiving = recorder.progress[recorder.progress.size() - 2];
    EXPECT_EQ(lastReceiving.phase, NHTTPRequest::PROGRESS_RECEIVING_SIZED);
    EXPECT_EQ(lastReceiving.bytes, 3000);
    const Progress& finished = recorder.progress.back();
    EXPECT_EQ(finished.phase, NHTTPRequest::PROGRESS_FINISHED);
    EXPECT_EQ(finished.bytes, 3000);
    EXPECT_EQ(finished.expected, 3000);
}

const char kChunkedWithNul[] = "4\r\nab\0d\r\n3\r\nefg\r\n0\r\n\r\n";

TEST_F(HttpTest, InMemoryBodiesShortChunkedAndBinary) {
    struct Case {
        const char* name;
        std::string response;
        bool hasData;
        std::string data;
        int32_t length;
    };
    const Case cases[] = {
        // Fewer bytes than declared: what came, with its real length.
        {"short", Response("200 OK", "Content-Length: 50\r\n", "only this"), true, "only this", 9},
        {"chunked",
         Response("200 OK", "Transfer-Encoding: chunked\r\n", std::string(kChunkedWithNul, sizeof(kChunkedWithNul) - 1)),
         true, std::string("ab\0defg", 7), 7},
        {"binary", Response("200 OK", "Content-Type: application/octet-stream\r\nContent-Length: 4\r\n",
                            std::string("\0\1\2\3", 4)),
         true, std::string("\0\1\2\3", 4), 4},
        // An error page is delivered like any other body.
        {"error page", Response("404 Not Found", "Content-Length: 4\r\n", "gone"), true, "gone", 4},
        {"no framing", Response("200 OK", "Content-Type: text/plain\r\n", "text"), false, "", -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TestServer server({{test.response}});
        RequestRecorder recorder;
        NHTTPRequest request = Request(recorder);
        Run(server, request);
        EXPECT_EQ(recorder.completions, 1);
        EXPECT_EQ(recorder.noData, 0);
        EXPECT_EQ(recorder.completionHadData, test.hasData);
        EXPECT_EQ(recorder.data, test.data);
        EXPECT_EQ(recorder.length, test.length);
    }
}

TEST_F(HttpTest, PostSendsBodyAndCredentialsStayOutOfTheLog) {
    core.logging = true;
    TestServer server({{Response("200 OK", "Content-Length: 2\r\n", "ok")}});
    RequestRecorder recorder;
    NHTTPRequest request = Request(recorder, "/submit");
    request.method = NHTTPRequest::METHOD_POST;
    request.contentType = "application/x-www-form-urlencoded";
    request.body = "score=10";
    request.bodyLength = 8;
    request.userName = "alice";
    request.password = "s3cret-pw";
    Run(server, request);

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    EXPECT_NE(sent.find("Authorization: Basic YWxpY2U6czNjcmV0LXB3\r\n"), std::string::npos);
    EXPECT_EQ(sent.substr(sent.size() - 12), "\r\nscore=10\r\n");
    EXPECT_EQ(recorder.data, "ok");

    NLogger::DestroyInstance();
    const std::string log = ReadBytes(root + "/Test Publisher/Http Test/Logs/Log.txt");
    EXPECT_NE(log.find("Grabbed mutex (/submit)"), std::string::npos);
    EXPECT_NE(log.find("Released mutex (/submit)"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_EQ(log.find("YWxpY2U6czNjcmV0LXB3"), std::string::npos);
}

TEST_F(HttpTest, DownloadReplacesFileThroughPartFile) {
    const std::string body = Body(3000);
    const std::string response = Response("200 OK", "Content-Length: 3000\r\n", body);
    WriteBytes(localPath, "old contents");
    WriteBytes(partPath, "stale part from an earlier run");

    RequestRecorder recorder;
    NHTTPRequest request = Request(recorder);
    request.localPath = localPath.c_str();
    request.progressInterval = 1000;
    const std::string checksum = Checksum(body);
    request.expectedChecksum = checksum.c_str();
    {
        TestServer server({{response, 100, 50}});
        Run(server, request);
        const std::string sent = server.Requests().at(0);
        EXPECT_NE(sent.find("Range: bytes=0-\r\n"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(localPath), body);
    EXPECT_FALSE(Exists(partPath));
    // A file transfer reports no data, then completes with the content length.
    EXPECT_EQ(recorder.noData, 1);
    EXPECT_EQ(recorder.completions, 1);
    EXPECT_FALSE(recorder.completionHadData);
    EXPECT_EQ(recorder.length, 3000);
    std::vector<int32_t> phases = recorder.Phases();
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(phases.end() - 3, phases.end()),
              (std::vector<int32_t>{NHTTPRequest::PROGRESS_CHECKING, NHTTPRequest::PROGRESS_CHECKSUM_NEW,
                                    NHTTPRequest::PROGRESS_FINISHED}));
    EXPECT_EQ(recorder.progress.back().bytes, 3000);

    // The same file again: reported as the same, and still put in place.
    RequestRecorder again;
    NHTTPRequest second = Request(again);
    second.localPath = localPath.c_str();
    second.expectedChecksum = checksum.c_str();
    {
        TestServer server({{response}});
        Run(server, second);
    }
    EXPECT_EQ(again.Phases(), (std::vector<int32_t>{NHTTPRequest::PROGRESS_CHECKING,
                                                    NHTTPRequest::PROGRESS_CHECKSUM_SAME,
                                                    NHTTPRequest::PROGRESS_FINISHED}));
    EXPECT_FALSE(Exists(partPath));
    EXPECT_EQ(ReadBytes(localPath), body);

    // A checksum mismatch leaves the part file beside the untouched file.
    WriteBytes(localPath, "old contents");
    RequestRecorder mismatch;
    NHTTPRequest third = Request(mismatch);
    third.localPath = localPath.c_str();
    third.expectedChecksum = "00000000";
    {
        TestServer server({{response}});
        Run(server, third);
    }
    EXPECT_EQ(mismatch.Phases(), (std::vector<int32_t>{NHTTPRequest::PROGRESS_CHECKING,
                                                       NHTTPRequest::PROGRESS_CHECKSUM_MISMATCH,
                                                       NHTTPRequest::PROGRESS_FINISHED}));
    EXPECT_EQ(ReadBytes(localPath), "old contents");
    EXPECT_EQ(ReadBytes(partPath), body);
}

TEST_F(HttpTest, ResumeAppendsFromTheOffset) {
    const std::string body = Body(3000);
    const uint32_t offset = 1200;
    WriteBytes(partPath, body.substr(0, offset));
    const std::string rest = body.substr(offset);
    TestServer server({{Response("206 Partial Content",
                                 "Content-Range: bytes 1200-2999/3000\r\nContent-Length: " +
                                     std::to_string(rest.size()) + "\r\n",
                                 rest)}});
    RequestRecorder recorder;
    NHTTPRequest request = Request(recorder);
    request.localPath = localPath.c_str();
    request.resume = true;
    request.resumeOffset = offset;
    request.progressInterval = 600;
    Run(server, request);

    EXPECT_NE(server.Requests().at(0).find("Range: bytes=1200-\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(localPath), body);
    EXPECT_FALSE(Exists(partPath));
    EXPECT_EQ(recorder.length, 3000);
    // Counts include the offset.
    ASSERT_FALSE(recorder.progress.empty());
    for (const Progress& report : recorder.progress) {
        if (report.phase == NHTTPRequest::PROGRESS_RECEIVING_SIZED) {
            EXPECT_GT(report.bytes, int32_t(offset));
            EXPECT_EQ(report.expected, 3000);
        } else if (report.phase == NHTTPRequest::PROGRESS_RECEIVING) {
            EXPECT_GT(report.bytes, int32_t(offset));
        }
    }
    EXPECT_EQ(recorder.progress.back().phase, NHTTPRequest::PROGRESS_FINISHED);
    EXPECT_EQ(recorder.progress.back().bytes, 3000);
    EXPECT_EQ(recorder.progress.back().expected, 3000);
}

TEST_F(HttpTest, FailedDownloadsKeepTheOldFile) {
    const std::string body = Body(500);
    struct Case {
        const char* name;
        std::string response;
        uint32_t resumeOffset;
        std::string partAfter;
    };
    const Case cases[] = {
        // No error page in the part file: it would be resumed into the download.
        {"error status", Response("404 Not Found", "Content-Length: 9\r\n", "not found"), 0, ""},
        {"short body", Response("200 OK", "Content-Length: 500\r\n", body.substr(0, 200)), 0, body.substr(0, 200)},
        {"no length", Response("200 OK", "", body), 0, body},
        {"chunked cut", Response("200 OK", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n"), 0, "hello"},
        // A whole file sent to a resume would be appended to the part.
        {"resume ignored", Response("200 OK", "Content-Length: 500\r\n", body), 3, "abc"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteBytes(localPath, "old contents");
        remove(partPath.c_str());
        if (test.resumeOffset > 0)
            WriteBytes(partPath, "abc");
        TestServer server({{test.response}});
        RequestRecorder recorder;
        NHTTPRequest request = Request(recorder);
        request.localPath = localPath.c_str();
        request.resume = test.resumeOffset > 0;
        request.resumeOffset = test.resumeOffset;
        Run(server, request);

        EXPECT_EQ(ReadBytes(localPath), "old contents");
        EXPECT_EQ(recorder.noData, 1);
        EXPECT_EQ(recorder.completions, 0);
        EXPECT_EQ(ReadBytes(partPath), test.partAfter);
    }
}

TEST_F(HttpTest, RenameCallbackDefersTheMove) {
    const std::string body = Body(100);
    WriteBytes(localPath, "old contents");
    TestServer server({{Response("200 OK", "Content-Length: 100\r\n", body)}});
    RequestRecorder recorder;
    gRenameRecorder = &recorder;
    NHTTPRequest request = Request(recorder);
    request.localPath = localPath.c_str();
    request.renameCallback = OnRename;
    Run(server, request);
    gRenameRecorder = nullptr;

    ASSERT_EQ(recorder.renames.size(), 1u);
    EXPECT_EQ(recorder.renames[0].first, localPath);
    EXPECT_EQ(recorder.renames[0].second, partPath);
    EXPECT_EQ(ReadBytes(localPath), "old contents");
    EXPECT_EQ(ReadBytes(partPath), body);
    EXPECT_EQ(recorder.completions, 1);
}

TEST_F(HttpTest, SilenceTimesOut) {
    // Half a header, then a silence longer than the time-out.
    TestServer server({{"HTTP/1.1 200 OK\r\nContent-Len", 0, 0, 0, false, true}});
    RequestRecorder recorder;
    NHTTPRequest request = Request(recorder);
    request.timeout = 0.2f;
    const uint64_t started = SDL_GetPerformanceCounter();
    Run(server, request);
    const double wholeRequest = double(SDL_GetPerformanceCounter() - started) / double(SDL_GetPerformanceFrequency());
    EXPECT_EQ(recorder.timeouts, 1);
    EXPECT_GT(recorder.silence, 0.2f);
    // The silence counted is one the request really had.
    EXPECT_LT(recorder.silence, wholeRequest);
    EXPECT_EQ(recorder.completions, 0);
    EXPECT_EQ(recorder.noData, 1);
    EXPECT_TRUE(recorder.progress.empty());
}

TEST_F(HttpTest, RefusedConnectionReportsNoData) {
    // A port that was just free: nothing listens there.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);

    WriteBytes(localPath, "old contents");
    RequestRecorder recorder;
    NHTTPRequest request = Request(recorder);
    request.localPath = localPath.c_str();
    NHTTPClient::SetPort(ntohs(address.sin_port));
    StartAndWait(request);
    EXPECT_EQ(recorder.noData, 1);
    EXPECT_EQ(recorder.completions, 0);
    EXPECT_EQ(ReadBytes(localPath), "old contents");
}

TEST_F(HttpTest, PeerResetDuringSendEndsCleanly) {
    // The server resets the connection while a large body is on its way: the
    // send fails (without a signal) and the transfer ends with no data.
    TestServer server({{"", 0, 0, 0, true}});
    const std::string body(4 << 20, 'x');
    RequestRecorder recorder;
    NHTTPRequest request = Request(recorder);
    request.method = NHTTPRequest::METHOD_POST;
    request.body = body.data();
    request.bodyLength = int32_t(body.size());
    Run(server, request);
    EXPECT_EQ(recorder.noData, 1);
    EXPECT_EQ(recorder.completions, 0);
}

}  // namespace
