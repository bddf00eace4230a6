// The HTTP client: request text, the transfer thread (receive loop, header
// parsing, body decoding, the part file and its rename), and URL encoding.

#include "engine/foundation/Http.h"

#include <SDL_mutex.h>
#include <SDL_thread.h>
#include <SDL_timer.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/Base64.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Thread.h"
#include "engine/foundation/Timer.h"

namespace {

// Created lazily by HttpMutex() and never destroyed here; it guards gRunningTransfers and every
// request's responseHeaders map, whichever thread touches them.
SDL_mutex* gHttpMutex = nullptr;
std::once_flag gHttpMutexCreation;
// Transfers counted from just before their thread is created until the thread's last step; read
// and changed only while holding gHttpMutex.
int32_t gRunningTransfers = 0;
// Atomic because the main thread may change it while a transfer thread reads it in OpenConnection;
// a change affects only connections opened afterwards.
std::atomic<uint16_t> gPort{80};

// Bytes asked of each recv call; a response arrives in pieces of at most this size, and every
// later step (header search, body writes, progress) works piece by piece.
constexpr int kReceiveSize = 1024;
// A response whose header has not ended by then is not HTTP.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// How long one wait for bytes lasts, so the silence test keeps running.
constexpr int kReceiveWaitMilliseconds = 10;

// Compared as exactly four bytes with memcmp, so its terminating zero is never used.
const char kHeaderEnd[] = "\r\n\r\n";

// Made by the first request, or by whatever needs the lock before one.
SDL_mutex* HttpMutex() {
    // call_once makes the creation race-free when the first request and some other caller arrive
    // on different threads; if SDL_CreateMutex fails the result stays null for good, which
    // StartRequest and GetActiveThreadCount test before locking.
    std::call_once(gHttpMutexCreation, [] { gHttpMutex = SDL_CreateMutex(); });
    return gHttpMutex;
}

// Scoped lock on the shared HTTP mutex: held from construction to the end of the enclosing block,
// so every early return still unlocks.
class NHTTPLock {
public:
    // Goes through HttpMutex() so the mutex exists before the first lock, even when no request has
    // started yet.
    NHTTPLock() { SDL_LockMutex(HttpMutex()); }
    // Can read gHttpMutex directly: the constructor already forced its creation.
    ~NHTTPLock() { SDL_UnlockMutex(gHttpMutex); }
};

// The transfer thread formats into its own buffer: temporary strings belong
// to the main thread's frame.
void LogFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Output longer than 1023 characters is cut by vsnprintf; the line is always zero-terminated
// before it reaches the logger.
void LogFormat(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    NLogger::Log(line);
}

// Frees texts that CopyRequest made with DuplicateString and body buffers made with new[]; the
// request fields are const, hence the cast.
void FreeText(const char* text) { delete[] const_cast<char*>(text); }

// Credentials and request texts are wiped before their memory goes back.
void WipeAndFree(char* text, size_t length) {
    if (text == nullptr)
        return;
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing as a dead
    // store right before the delete.
    volatile char* bytes = text;
    for (size_t index = 0; index < length; ++index)
        bytes[index] = 0;
    delete[] text;
}

// Used to keep header fields from smuggling extra header lines into the request text; a null text
// counts as having none.
bool HasLineBreak(const char* text) { return text != nullptr && strpbrk(text, "\r\n") != nullptr; }

// A decimal count of 0..INT32_MAX; false for anything else.
bool ParseContentLength(const char* text, int32_t* outValue) {
    // Leading and trailing blanks are allowed, nothing else: "  42 " gives 42, while "4 2", "-1",
    // "" and "42x" are refused.
    if (text == nullptr)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Checked after every digit, so "2147483648" fails on its last digit and a long digit
        // string can never overflow the 64-bit value.
        if (value > INT32_MAX)
            return false;
    }
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text != '\0')
        return false;
    *outValue = int32_t(value);
    return true;
}

// The three digits after "HTTP/x.y ", or 0.
int ParseStatusCode(const char* header, size_t length) {
    // Twelve bytes is the shortest line that can hold "HTTP/", a version, a space and three
    // digits, e.g. "HTTP/1.1 200" (12 bytes).
    if (length < 12 || strncmp(header, "HTTP/", 5) != 0)
        return 0;
    const char* space = static_cast<const char*>(memchr(header, ' ', length));
    // The first space after the version must leave three more bytes inside the header: in
    // "HTTP/1.1 200 OK" the space is at 8, and 8 + 4 = 12 is within 15, so "200" is read.
    if (space == nullptr || size_t(space - header) + 4 > length)
        return 0;
    int code = 0;
    for (int digit = 1; digit <= 3; ++digit) {
        if (space[digit] < '0' || space[digit] > '9')
            return 0;
        code = code * 10 + (space[digit] - '0');
    }
    return code;
}

// Position of the header end in bytes, searching from start; -1 when absent.
int64_t FindHeaderEnd(const std::vector<char>& bytes, size_t start) {
    // Shorter than the terminator means no match is possible and also keeps the loop's size
    // arithmetic meaningful.
    if (bytes.size() < 4)
        return -1;
    // Starting at start lets Receive skip bytes already searched; index + 4 <= size keeps the
    // memcmp inside the vector.
    for (size_t index = start; index + 4 <= bytes.size(); ++index) {
        if (memcmp(&bytes[index], kHeaderEnd, 4) == 0)
            return int64_t(index);
    }
    return -1;
}

// Decodes a chunked body as it arrives: hexadecimal size lines (extensions
// ignored), data, CR LF, up to the zero-size chunk and its trailer.
class NChunkDecoder {
public:
    // Appends the decoded bytes of this piece to out; false once the stream
    // is malformed (what decoded before stays in out).
    bool Feed(const char* bytes, size_t length, std::string& out) {
        // State lives in the members, so a chunk's size line or data may be split across any
        // number of Feed calls; once DONE or FAILED, the rest of the piece is ignored.
        for (size_t index = 0; index < length && state != FAILED && state != DONE;) {
            const char byte = bytes[index];
            switch (state) {
            case SIZE:
                // Size digits accumulate in hexadecimal: "1a" gives 1 * 16 + 10 = 26 data bytes.
                if (HexValue(byte) >= 0) {
                    size = size * 16 + uint64_t(HexValue(byte));
                    hasDigits = true;
                    // Sizes above INT32_MAX fail at once, which also stops the 64-bit value from
                    // overflowing as more digits arrive.
                    if (size > uint64_t(INT32_MAX))
                        state = FAILED;
                } else if (byte == ';' || byte == ' ' || byte == '\t') {
                    // A blank or ';' after the digits starts an extension, skipped until the line
                    // feed; one before any digit is malformed.
                    state = hasDigits ? EXTENSION : FAILED;
                } else if (byte == '\r') {
                    state = hasDigits ? SIZE_LF : FAILED;
                } else if (byte == '\n') {
                    // A bare line feed ends the size line too, so "5\nhello\n0\n\n" decodes like
                    // the CR LF form.
                    EndSizeLine();
                } else {
                    state = FAILED;
                }
                ++index;
                break;
            case EXTENSION:
                if (byte == '\n')
                    EndSizeLine();
                ++index;
                break;
            case SIZE_LF:
                if (byte == '\n')
                    EndSizeLine();
                else
                    state = FAILED;
                ++index;
                break;
            case DATA: {
                // Copies whichever is smaller, what is left of this chunk or what is left of this
                // piece; e.g. 3 bytes left of the piece and 10 of the chunk copies 3 and stays in
                // DATA for the next Feed.
                const size_t take = length - index < remaining ? length - index : size_t(remaining);
                out.append(bytes + index, take);
                remaining -= take;
                index += take;
                if (remaining == 0)
                    state = DATA_CR;
                break;
            }
            case DATA_CR:
                // After the data comes CR LF or, as after the size line, a lone LF; anything else
                // means the declared size did not match the data.
                state = byte == '\r' ? DATA_LF : (byte == '\n' ? SIZE : FAILED);
                ++index;
                break;
            case DATA_LF:
                state = byte == '\n' ? SIZE : FAILED;
                ++index;
                break;
            case TRAILER_START:
                // After the zero-size chunk, an empty line ends the body; any other line is a
                // trailer field, skipped to its line feed. "0\r\n\r\n" ends DONE with nothing
                // appended.
                state = byte == '\r' ? TRAILER_END : (byte == '\n' ? DONE : TRAILER_LINE);
                ++index;
                break;
            case TRAILER_LINE:
                if (byte == '\n')
                    state = TRAILER_START;
                ++index;
                break;
            case TRAILER_END:
                state = byte == '\n' ? DONE : FAILED;
                ++index;
                break;
            case DONE:
            case FAILED:
                break;
            }
        }
        // A stream that simply stopped mid-chunk still returns true; IsDone tells whether the
        // zero-size chunk and its trailer arrived.
        return state != FAILED;
    }

    bool IsDone() const { return state == DONE; }

private:
    enum State {
        SIZE,
        EXTENSION,
        SIZE_LF,
        DATA,
        DATA_CR,
        DATA_LF,
        TRAILER_START,
        TRAILER_LINE,
        TRAILER_END,
        DONE,
        FAILED,
    };

    static int HexValue(char byte) {
        if (byte >= '0' && byte <= '9')
            return byte - '0';
        if (byte >= 'a' && byte <= 'f')
            return byte - 'a' + 10;
        if (byte >= 'A' && byte <= 'F')
            return byte - 'A' + 10;
        return -1;
    }

    // Called at the line feed that ends a size line; a size line without digits (an empty line
    // where a size belongs) fails, and the digit state is reset for the next chunk.
    void EndSizeLine() {
        if (!hasDigits) {
            state = FAILED;
            return;
        }
        remaining = size;
        // A zero size ends the data and moves on to the trailer rather than to DATA.
        state = size == 0 ? TRAILER_START : DATA;
        size = 0;
        hasDigits = false;
    }

    // size gathers the digits of the line being read, remaining counts data bytes still due in the
    // current chunk.
    State state = SIZE;
    uint64_t size = 0;
    uint64_t remaining = 0;
    bool hasDigits = false;
};

// What the response header tells about the body, read under the HTTP mutex.
struct NBodyFraming {
    // False both when there is no Content-Length and when its value does not parse, so a bad value
    // falls through to the chunked test.
    bool hasContentLength = false;
    // -1 stays when no valid Content-Length came; Run passes it on into request.contentLength.
    int32_t contentLength = -1;
    bool chunked = false;
    bool text = false;
};

NBodyFraming ReadBodyFraming(const NHTTPRequest& request) {
    // Function statics are built once, on first use, and C++ makes that initialisation safe when
    // two transfer threads arrive together.
    static const NHashedString contentLengthName("Content-Length");
    static const NHashedString transferEncodingName("Transfer-Encoding");
    static const NHashedString contentTypeName("Content-Type");
    static const NHashedString chunkedName("chunked");
    static const NHashedString applicationXmlName("application/xml");

    NBodyFraming framing;
    // The lock covers every lookup, since StoreHeader and FreeRequest change the same map under
    // the same mutex.
    NHTTPLock lock;
    const NUtilMap<NHashedString, NHashedString>& headers = request.responseHeaders;
    if (headers.exists(contentLengthName))
        framing.hasContentLength = ParseContentLength(headers[contentLengthName].GetString(), &framing.contentLength);
    // Only a value equal to "chunked" as a whole hashed string counts; a list of several codings
    // does not.
    framing.chunked = headers.exists(transferEncodingName) && headers[transferEncodingName] == chunkedName;
    if (headers.exists(contentTypeName)) {
        const NHashedString type = headers[contentTypeName];
        const char* typeText = type.GetString();
        framing.text = (typeText != nullptr && strncasecmp(typeText, "text/", 5) == 0) || type == applicationXmlName;
    }
    return framing;
}

// Adapter from the INI parser's callback shape to StoreHeader; userData is the NHTTPRequest that
// ParseHeader passes in, and the first argument is not used.
void StoreHeaderLine(const char*, const char* key, const char* value, void* userData) {
    NHTTPClient::StoreHeader(*static_cast<NHTTPRequest*>(userData), key, value);
}

int OpenConnection(const char* host) {
    // IPv4 only, matching the AF_INET hint below; SOCK_CLOEXEC keeps the socket out of any child
    // process started meanwhile.
    const int socketHandle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketHandle < 0)
        return -1;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[8];
    // The port goes in as the service text; the longest value, "65535", fits the eight bytes with
    // room for the terminator.
    snprintf(service, sizeof(service), "%u", unsigned(gPort.load()));
    addrinfo* results = nullptr;
    // Only the first address returned is tried.
    if (getaddrinfo(host, service, &hints, &results) != 0 || results == nullptr) {
        if (results != nullptr)
            freeaddrinfo(results);
        close(socketHandle);
        return -1;
    }
    int connected;
    do {
        connected = connect(socketHandle, results->ai_addr, results->ai_addrlen);
    } while (connected != 0 && errno == EINTR);
    freeaddrinfo(results);
    if (connected != 0) {
        close(socketHandle);
        return -1;
    }
    return socketHandle;
}

// Sends every byte; a peer that went away gives false, never SIGPIPE.
bool SendAll(int socketHandle, const char* bytes, size_t length) {
    while (length > 0) {
        // send may take only part of the bytes; the loop advances past what was sent and calls
        // again until none are left.
        const ssize_t sent = send(socketHandle, bytes, length, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += sent;
        length -= size_t(sent);
    }
    return true;
}

bool AppendToFile(const char* path, const char* bytes, size_t length) {
    // Opened and closed for every piece, so each piece is flushed before the next recv and nothing
    // stays buffered when the thread ends.
    FILE* file = fopen(path, "ab");
    if (file == nullptr)
        return false;
    // A zero-length append still creates the file, which ParseHeader relies on for empty bodies.
    const bool written = length == 0 || fwrite(bytes, 1, length, file) == length;
    // A failing fclose counts as a failed write, since buffered bytes may not have reached the
    // file.
    return fclose(file) == 0 && written;
}

void FormatChecksum(const char* path, bool* outExists, char (&outText)[16]) {
    uint32_t checksum = 0;
    *outExists = GetFileChecksum(path, &checksum);
    // The text is written even when the file is missing, from the initial zero, so only outExists
    // tells whether it means anything; the form is eight lowercase hex digits.
    snprintf(outText, sizeof(outText), "%08x", checksum);
}

// One running transfer: the receive state and the file being written.
class NTransfer {
public:
    // A null or empty localPath keeps the response in memory; otherwise it goes to localPath plus
    // ".part", renamed in FinishFile.
    explicit NTransfer(NHTTPRequest& request)
        : request(request), toFile(request.localPath != nullptr && request.localPath[0] != '\0') {
        if (toFile)
            partPath = std::string(request.localPath) + ".part";
    }

    void Run();

private:
    enum BodyMode { BODY_UNKNOWN, BODY_LENGTH, BODY_CHUNKED };

    void Receive(int socketHandle);
    void ReportProgress();
    void ParseHeader(size_t headerEnd);
    void WriteBody(const char* bytes, size_t length);
    bool FileTransferSucceeded() const;
    void FinishFile();
    // Every callback is optional; these helpers drop the call when none is set and pass the
    // request's user value.
    void Progress(int32_t bytes, int32_t expected, int32_t phase) {
        if (request.progressCallback != nullptr)
            request.progressCallback(bytes, expected, request.progressUserValue, phase);
    }
    void NoData() {
        if (request.noDataCallback != nullptr)
            request.noDataCallback(request.noDataUserValue);
    }

    NHTTPRequest& request;
    const bool toFile;
    std::string partPath;

    // Holds the whole response in memory mode, but only the bytes up to the header end in file
    // mode.
    std::vector<char> accumulated;
    // Counts every byte received, header included, but not resumeOffset.
    int64_t total = 0;
    // The next byte count at which ReportProgress fires.
    int64_t nextReport = 0;
    bool headerSeen = false;
    // Where the next header search starts, so each piece is not searched again from byte 0.
    size_t headerSearchFrom = 0;
    // Set only when recv returned 0, i.e. the server ended the stream itself; a timeout or failure
    // leaves it false.
    bool closedByServer = false;
    bool timedOut = false;
    bool failed = false;

    int statusCode = 0;
    BodyMode bodyMode = BODY_UNKNOWN;
    int32_t declaredLength = -1;
    // Body bytes appended to the part file by this transfer, after decoding in chunked mode.
    int64_t bodyWritten = 0;
    bool writeFailed = false;
    // Kept across WriteBody calls so chunks split between pieces decode correctly.
    NChunkDecoder chunks;
};

void NTransfer::Run() {
    // Without resume, an old part file is removed first, because WriteBody only appends; with
    // resume, new bytes continue the existing part.
    if (toFile) {
        if (!request.resume)
            remove(partPath.c_str());
        LogFormat("#### Downloading %s to %s", request.localPath, partPath.c_str());
    }

    const int socketHandle = OpenConnection(request.host);
    if (socketHandle < 0) {
        LogFormat("HTTP: cannot connect to %s", request.host);
        request.status = NHTTPRequest::STATUS_DONE;
        // Failure reaches the caller only through the no-data callback and the status.
        NoData();
        return;
    }

    int32_t requestLength = 0;
    // Built from the transfer thread's own copy of the request; the text holds the credentials, so
    // it is wiped right after sending, whether it was sent or not.
    char* requestText = NHTTPClient::BuildRequestText(request, &requestLength);
    const bool sent = requestText != nullptr && SendAll(socketHandle, requestText, size_t(requestLength));
    WipeAndFree(requestText, size_t(requestLength));
    if (!sent) {
        LogFormat("HTTP: request for %s not sent", request.resourcePath != nullptr ? request.resourcePath : "");
        close(socketHandle);
        request.status = NHTTPRequest::STATUS_DONE;
        NoData();
        return;
    }

    Receive(socketHandle);
    close(socketHandle);

    // Counts from the start of the whole resource: header bytes plus body plus the bytes kept from
    // before the resume.
    request.received = int32_t(total + request.resumeOffset);
    // -1 marks a response whose header never ended; FinishFile and the finished progress report
    // subtract this from received.
    request.headerSize = headerSeen ? int32_t(request.headerLength) : -1;
    const int64_t fullLength = int64_t(declaredLength) + int64_t(request.resumeOffset);
    // E.g. a declared 5000 with a resume offset of 1000 reports 6000; with no declared length and
    // no offset this stays -1.
    request.contentLength = fullLength > INT32_MAX ? INT32_MAX : int32_t(fullLength);

    // Set before the callbacks run, so code the callbacks trigger already sees the request done.
    request.status = NHTTPRequest::STATUS_DONE;
    if (!toFile) {
        // Only what a server closed normally is delivered.
        if (failed)
            accumulated.clear();
        if (accumulated.empty()) {
            NoData();
            return;
        }
        request.responseDataLength = int32_t(accumulated.size());
        // One extra byte so the raw response is zero-terminated while DecodeBody reads it.
        request.responseData = new char[accumulated.size() + 1];
        memcpy(request.responseData, accumulated.data(), accumulated.size());
        request.responseData[accumulated.size()] = '\0';
        accumulated.clear();
        // Replaces the raw response, header included, with the decoded body alone.
        NHTTPClient::DecodeBody(request);
        if (timedOut)
            return;
        // A body that differs from the declared length is reported with its real length;
        // DecodeBody never keeps more than arrived, so this is a cut body.
        const bool shortened = request.responseData != nullptr && request.responseDataLength != declaredLength;
        if (request.completionCallback != nullptr) {
            request.completionCallback(request.responseData,
                                       shortened ? request.responseDataLength : request.contentLength,
                                       request.completionUserValue);
        }
        // Bytes reported here are the body bytes plus any resume offset, since received includes
        // it and headerSize is taken off.
        Progress(request.received - request.headerSize, request.contentLength, NHTTPRequest::PROGRESS_FINISHED);
        return;
    }

    // In file mode the no-data callback runs for every outcome, before the file is finished or
    // left alone.
    NoData();
    // An incomplete download keeps its part file, so a later request with resume can continue it.
    if (FileTransferSucceeded())
        FinishFile();
    else if (closedByServer)
        LogFormat("#### Download of %s incomplete (status %d): %s left as it was", request.resourcePath,
                  statusCode, request.localPath);
}

void NTransfer::Receive(int socketHandle) {
    // Measures the time since the last bytes arrived, not since the start: it is restarted after
    // every successful recv.
    NHiResTimer silence;
    silence.Start();
    nextReport = request.progressInterval > 0 ? request.progressInterval : 0;
    char buffer[kReceiveSize];
    for (;;) {
        // Yields the processor once per turn of the loop.
        SDL_Delay(0);
        silence.Update();
        const float silentSeconds = silence.GetElapsedSeconds();
        // A timeout of zero or less waits for ever; in memory mode the bytes so far are dropped,
        // so Run delivers nothing.
        if (request.timeout > 0.0f && silentSeconds > request.timeout) {
            if (request.timeoutCallback != nullptr)
                request.timeoutCallback(request.timeoutUserValue, silentSeconds);
            if (!toFile)
                accumulated.clear();
            timedOut = true;
            return;
        }

        pollfd waitFor = {socketHandle, POLLIN, 0};
        // Waits at most kReceiveWaitMilliseconds, so the silence test above runs about every 10 ms
        // even when nothing arrives; an interrupted poll just goes round again.
        const int ready = poll(&waitFor, 1, kReceiveWaitMilliseconds);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        memset(buffer, 0, sizeof(buffer));
        // A failed poll skips recv and takes the error path below with poll's errno.
        const ssize_t count = ready < 0 ? -1 : recv(socketHandle, buffer, sizeof(buffer), 0);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            // A broken connection would otherwise spin here for ever.
            LogFormat("HTTP: receive failed for %s", request.resourcePath);
            failed = true;
            return;
        }
        if (count == 0) {
            closedByServer = true;
            return;
        }
        silence.Start();
        // Stops before received, which Run stores as an int32_t, could pass INT32_MAX.
        if (total + count + int64_t(request.resumeOffset) > INT32_MAX) {
            LogFormat("HTTP: response for %s too large", request.resourcePath);
            failed = true;
            return;
        }
        total += count;

        // In file mode, once the header is known, the piece goes straight to WriteBody instead of
        // memory.
        if (!headerSeen || !toFile)
            accumulated.insert(accumulated.end(), buffer, buffer + count);
        // Runs before the header search, so the piece that completes the header is still reported
        // without the header length taken off.
        ReportProgress();

        if (!headerSeen) {
            const int64_t headerEnd = FindHeaderEnd(accumulated, headerSearchFrom);
            if (headerEnd < 0) {
                // Backs up three bytes so a terminator split between two pieces is still found:
                // after 1024 bytes without it, the next search starts at 1021.
                headerSearchFrom = accumulated.size() > 3 ? accumulated.size() - 3 : 0;
                // Checked only while no header end has been found, so a large body never trips it.
                if (accumulated.size() > kMaxHeaderBytes) {
                    LogFormat("HTTP: no header end in the response for %s", request.resourcePath);
                    failed = true;
                    return;
                }
                continue;
            }
            // From here on headerSeen is true; in file mode ParseHeader has already written the
            // body bytes that came with this piece.
            ParseHeader(size_t(headerEnd));
        } else if (toFile) {
            WriteBody(buffer, size_t(count));
        }
    }
}

void NTransfer::ReportProgress() {
    if (request.progressCallback == nullptr || request.progressInterval <= 0)
        return;
    // A piece that crosses several thresholds fires once per threshold: with an interval of 1000,
    // going from 900 to 3100 bytes reports three times, each with the same count.
    while (total >= nextReport) {
        if (headerSeen && declaredLength >= 0) {
            // Once the length is known, the count leaves out the header and both numbers include
            // the resume offset, so they cover the whole file.
            Progress(int32_t(request.resumeOffset + total - int64_t(request.headerLength)),
                     int32_t(request.resumeOffset + declaredLength), NHTTPRequest::PROGRESS_RECEIVING_SIZED);
        } else {
            Progress(int32_t(request.resumeOffset + total), -1, NHTTPRequest::PROGRESS_RECEIVING);
        }
        nextReport += request.progressInterval;
    }
}

void NTransfer::ParseHeader(size_t headerEnd) {
    // The stored header length includes the four terminator bytes, so it is also where the body
    // starts in accumulated.
    request.headerLength = headerEnd + 4;
    statusCode = ParseStatusCode(accumulated.data(), headerEnd);
    NINIParser parser;
    // The header lines go through the INI text parser, each key and value reaching StoreHeaderLine
    // and so the request's header map.
    ParseINIFileText(parser, accumulated.data(), int(headerEnd), StoreHeaderLine, &request);

    const NBodyFraming framing = ReadBodyFraming(request);
    // A valid Content-Length wins over chunked coding, here and in DecodeBody alike.
    if (framing.hasContentLength) {
        bodyMode = BODY_LENGTH;
        declaredLength = framing.contentLength;
    } else if (framing.chunked) {
        bodyMode = BODY_CHUNKED;
    }
    headerSeen = true;

    if (toFile) {
        const size_t bodyStart = size_t(request.headerLength);
        // The part file exists from here on, even for an empty body.
        WriteBody(accumulated.data() + bodyStart, accumulated.size() - bodyStart);
        accumulated.clear();
        // shrink_to_fit gives the header's memory back; accumulated is not used again in file
        // mode.
        accumulated.shrink_to_fit();
    }
}

void NTransfer::WriteBody(const char* bytes, size_t length) {
    // Only a successful response's body belongs in the part file: an error
    // page there would be resumed into the download later.
    const bool resuming = request.resumeOffset > 0;
    // A resumed download needs 206 Partial Content; a plain 200 would carry the whole file and
    // double the part when appended.
    if (resuming ? statusCode != 206 : (statusCode < 200 || statusCode > 299))
        return;
    if (bodyMode == BODY_LENGTH) {
        // Never writes past the declared length: with 100 declared, 90 written and a 30-byte
        // piece, only 10 bytes go in; later pieces write nothing.
        const int64_t room = int64_t(declaredLength) - bodyWritten;
        if (int64_t(length) > room)
            length = size_t(room > 0 ? room : 0);
        if (!AppendToFile(partPath.c_str(), bytes, length))
            writeFailed = true;
        bodyWritten += int64_t(length);
    } else if (bodyMode == BODY_CHUNKED) {
        std::string decoded;
        // Only decoded data reaches the file; the size lines and CR LF of the chunked coding never
        // do.
        chunks.Feed(bytes, length, decoded);
        if (!AppendToFile(partPath.c_str(), decoded.data(), decoded.size()))
            writeFailed = true;
        bodyWritten += int64_t(decoded.size());
    } else {
        if (!AppendToFile(partPath.c_str(), bytes, length))
            writeFailed = true;
        bodyWritten += int64_t(length);
    }
}

bool NTransfer::FileTransferSucceeded() const {
    // The order reflects the rules: the server must have closed the stream itself, the header must
    // have come, and every append must have worked.
    if (!closedByServer || !headerSeen || writeFailed)
        return false;
    const bool resuming = request.resumeOffset > 0;
    if (resuming ? statusCode != 206 : (statusCode < 200 || statusCode > 299))
        return false;
    if (bodyMode == BODY_LENGTH)
        return bodyWritten == declaredLength;
    // A body without a declared end cannot be told from a cut one.
    return bodyMode == BODY_CHUNKED && chunks.IsDone();
}

void NTransfer::FinishFile() {
    // Body bytes counted from the start of the file: received includes the resume offset,
    // headerSize is taken off.
    const int32_t doneBytes = request.received - request.headerSize;
    bool refused = false;
    // The check runs only for a checksum of exactly eight characters; it is compared by strcmp
    // against FormatChecksum's lowercase hex text.
    if (request.expectedChecksum != nullptr && strlen(request.expectedChecksum) == 8) {
        Progress(doneBytes, request.contentLength, NHTTPRequest::PROGRESS_CHECKING);
        bool finalExists = false;
        bool partExists = false;
        char finalText[16];
        char partText[16];
        FormatChecksum(request.localPath, &finalExists, finalText);
        FormatChecksum(partPath.c_str(), &partExists, partText);
        // Only a mismatch refuses the new file; a part equal to the existing final file, or a new
        // one, is renamed all the same and only reported differently.
        const bool mismatch = partExists && strcmp(partText, request.expectedChecksum) != 0;
        const bool same = finalExists && partExists && strcmp(finalText, partText) == 0;
        if (mismatch) {
            Progress(doneBytes, request.contentLength, NHTTPRequest::PROGRESS_CHECKSUM_MISMATCH);
            refused = true;
        } else if (same) {
            Progress(doneBytes, request.contentLength, NHTTPRequest::PROGRESS_CHECKSUM_SAME);
        } else {
            Progress(doneBytes, request.contentLength, NHTTPRequest::PROGRESS_CHECKSUM_NEW);
        }
    }

    LogFormat("#### Renaming %s to %s (or deferring)", partPath.c_str(), request.localPath);
    if (request.renameCallback != nullptr) {
        // A rename callback replaces the rename in every case, refused or not, and receives the
        // final path first and the part path second.
        request.renameCallback(NString(request.localPath), NString(partPath.c_str()));
    } else if (!refused) {
        // rename replaces the old file in one step: it is never missing.
        if (rename(partPath.c_str(), request.localPath) != 0)
            LogFormat("#### Rename of %s failed", partPath.c_str());
    }

    // File mode delivers no data to the completion callback, only the total length.
    if (request.completionCallback != nullptr)
        request.completionCallback(nullptr, request.contentLength, request.completionUserValue);
    Progress(doneBytes, request.contentLength, NHTTPRequest::PROGRESS_FINISHED);
}

// URL table: the characters URLEncode writes as codes.
struct NURLCode {
    // Each code is exactly three characters, which URLDecode relies on when it compares three
    // bytes.
    char character;
    const char* code;
};

// Searched in order, one entry per character; letters, digits and any byte not listed pass through
// encoding unchanged.
const NURLCode kURLCodes[] = {
    {' ', "%20"},  {'!', "%21"},  {'"', "%22"},  {'#', "%23"},  {'$', "%24"},  {'%', "%25"},  {'&', "%26"},
    {'\'', "%27"}, {'(', "%28"},  {')', "%29"},  {'*', "%2A"},  {'+', "%2B"},  {',', "%2C"},  {'-', "%2D"},
    {'.', "%2E"},  {'/', "%2F"},  {':', "%3A"},  {';', "%3B"},  {'=', "%3D"},  {'?', "%3F"},  {'@', "%40"},
    {'[', "%5B"},  {']', "%5D"},  {'<', "%3C"},  {'>', "%3E"},  {'\\', "%5C"}, {'^', "%5E"},  {'_', "%5F"},
    {'`', "%60"},  {'{', "%7B"},  {'|', "%7C"},  {'}', "%7D"},  {'~', "%7E"},  {'\r', "%0D"}, {'\n', "%0a"},
};

// A linear search, so each encoded character costs up to one pass over the table.
const char* URLCodeFor(char character) {
    for (const NURLCode& entry : kURLCodes) {
        if (entry.character == character)
            return entry.code;
    }
    return nullptr;
}

char* NewTextFrom(const std::string& text, uint32_t* outLength) {
    // The caller owns the result and frees it with delete[], as BuildQueryString does; it is
    // zero-terminated, and outLength excludes the terminator.
    char* result = new char[text.size() + 1];
    memcpy(result, text.data(), text.size());
    result[text.size()] = '\0';
    if (outLength != nullptr)
        *outLength = uint32_t(text.size());
    return result;
}

}  // namespace

//-----------------------------------------------------------------------------
// Client

void NHTTPClient::SetPort(uint16_t port) { gPort.store(port); }

// Reads the same atomic that OpenConnection uses for each new connection.
uint16_t NHTTPClient::GetPort() { return gPort.load(); }

SDL_mutex* NHTTPClient::StartRequest(NHTTPRequest& request) {
    // Without the shared mutex the running count cannot be kept, so no transfer starts.
    if (HttpMutex() == nullptr)
        return nullptr;

    // The thread works on its own deep copy, so the caller may change or free its request once
    // this returns; the copy is freed by the thread at its end.
    NHTTPRequest* copy = CopyRequest(request);
    SDL_mutex* requestMutex = SDL_CreateMutex();
    if (requestMutex == nullptr) {
        FreeRequest(copy);
        return nullptr;
    }
    // The caller and the thread share this one mutex; the thread holds it for the whole transfer,
    // so locking it from the caller waits until the transfer is over.
    request.mutex = requestMutex;
    copy->mutex = requestMutex;

    // Counted before the thread exists, so a shutdown that asks at any moment
    // sees the transfer.
    {
        NHTTPLock lock;
        ++gRunningTransfers;
    }
    // The thread is detached right away, so nothing joins it; the running count is the only way to
    // learn that it ended.
    SDL_Thread* thread = NThreadTagger::GetInstance()->CreateThread(TransferThread, copy, "HTTP Thread");
    if (thread == nullptr) {
        NLogger::Log("HTTP: could not start the transfer thread");
        {
            NHTTPLock lock;
            --gRunningTransfers;
        }
        FreeRequest(copy);
        // On failure the caller's request gets its null mutex back before the mutex is destroyed,
        // so it never keeps a pointer to a freed mutex.
        request.mutex = nullptr;
        SDL_DestroyMutex(requestMutex);
        return nullptr;
    }
    SDL_DetachThread(thread);
    return requestMutex;
}

bool NHTTPClient::HasActiveThreads() { return GetActiveThreadCount() > 0; }

int32_t NHTTPClient::GetActiveThreadCount() {
    // With no shared mutex no transfer could have started, so zero is the right count.
    if (HttpMutex() == nullptr)
        return 0;
    NHTTPLock lock;
    return gRunningTransfers;
}

NHTTPRequest* NHTTPClient::CopyRequest(const NHTTPRequest& request) {
    // Response fields start out empty in the copy; the body is copied byte by byte because it need
    // not be zero-terminated.
    NHTTPRequest* copy = new NHTTPRequest();
    copy->status = request.status;
    copy->mutex = request.mutex;
    copy->method = request.method;
    copy->host = DuplicateString(request.host);
    copy->resourcePath = DuplicateString(request.resourcePath);
    copy->referer = DuplicateString(request.referer);
    copy->contentType = DuplicateString(request.contentType);
    // A body of zero or negative length is not copied, and the copy keeps no body at all.
    if (request.body != nullptr && request.bodyLength > 0) {
        char* body = new char[size_t(request.bodyLength)];
        memcpy(body, request.body, size_t(request.bodyLength));
        copy->body = body;
        copy->bodyLength = request.bodyLength;
    }
    copy->completionUserValue = request.completionUserValue;
    copy->timeoutUserValue = request.timeoutUserValue;
    copy->timeout = request.timeout;
    copy->progressUserValue = request.progressUserValue;
    copy->progressInterval = request.progressInterval;
    copy->noDataUserValue = request.noDataUserValue;
    copy->localPath = DuplicateString(request.localPath);
    copy->expectedChecksum = DuplicateString(request.expectedChecksum);
    copy->resume = request.resume;
    copy->resumeOffset = request.resumeOffset;
    copy->completionCallback = request.completionCallback;
    copy->timeoutCallback = request.timeoutCallback;
    copy->progressCallback = request.progressCallback;
    copy->noDataCallback = request.noDataCallback;
    copy->renameCallback = request.renameCallback;
    copy->userName = DuplicateString(request.userName);
    copy->password = DuplicateString(request.password);
    return copy;
}

// Accepts null, so StartRequest's failure paths can call it without a check.
void NHTTPClient::FreeRequest(NHTTPRequest* request) {
    if (request == nullptr)
        return;
    FreeText(request->host);
    FreeText(request->resourcePath);
    FreeText(request->referer);
    FreeText(request->contentType);
    FreeText(request->body);
    FreeText(request->localPath);
    FreeText(request->expectedChecksum);
    // The credentials are wiped over their full string length before the memory goes back.
    if (request->userName != nullptr)
        WipeAndFree(const_cast<char*>(request->userName), strlen(request->userName));
    if (request->password != nullptr)
        WipeAndFree(const_cast<char*>(request->password), strlen(request->password));
    // responseData is only ever set by Run and DecodeBody with new[], matching this delete[].
    delete[] request->responseData;
    {
        // Cleared under the HTTP lock, the lock StoreHeader and ReadBodyFraming also hold for this
        // map.
        NHTTPLock lock;
        request->responseHeaders.clear();
    }
    delete request;
}

char* NHTTPClient::BuildRequestText(const NHTTPRequest& request, int32_t* outLength) {
    // Set first, so every failing return leaves a length of 0 beside the null result.
    if (outLength != nullptr)
        *outLength = 0;
    const bool isPost = request.method == NHTTPRequest::METHOD_POST;
    if (!isPost && request.method != NHTTPRequest::METHOD_GET)
        return nullptr;
    // referer is required as well as host and path, since every request form below writes a
    // Referer line.
    if (request.host == nullptr || request.resourcePath == nullptr || request.referer == nullptr)
        return nullptr;
    const char* contentType = request.contentType != nullptr ? request.contentType : "text/plain";
    if (HasLineBreak(request.host) || HasLineBreak(request.resourcePath) || HasLineBreak(request.referer) ||
        HasLineBreak(contentType)) {
        NLogger::Log("HTTP: refused a request text with a line break");
        return nullptr;
    }
    // A GET never carries a body, whatever body fields it holds.
    const int32_t bodyLength = isPost && request.body != nullptr && request.bodyLength > 0 ? request.bodyLength : 0;
    const unsigned resumeOffset = request.resumeOffset;

    char* credentials = nullptr;
    uint32_t credentialsLength = 0;
    if (request.userName != nullptr && request.password != nullptr) {
        // Basic credentials are "name:password" in Base64; the temporary pair is zeroed through a
        // volatile pointer once encoded.
        const std::string pair = std::string(request.userName) + ":" + request.password;
        Base64Encode(reinterpret_cast<const uint8_t*>(pair.data()), uint32_t(pair.size()), &credentials,
                     &credentialsLength);
        volatile char* pairBytes = const_cast<char*>(pair.data());
        for (size_t index = 0; index < pair.size(); ++index)
            pairBytes[index] = 0;
    }

    char header[kRequestHeaderSize];
    int headerLength;
    // Four forms, one for each pairing of method and credentials; each asks for identity coding,
    // closes the connection after the response and always sends a Range header, bytes=0- when not
    // resuming.
    if (!isPost && credentials == nullptr) {
        headerLength = snprintf(header, sizeof(header),
                                "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
                                "TE: identity, chunked\r\nConnection: Close\r\nRange: bytes=%u-\r\n"
                                "Referer: %s\r\n\r\n",
                                request.resourcePath, request.host, resumeOffset, request.referer);
    } else if (!isPost) {
        headerLength = snprintf(header, sizeof(header),
                                "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
                                "TE: identity, chunked\r\nAuthorization: Basic %s\r\nConnection: Close\r\n"
                                "Range: bytes=%u-\r\nReferer: %s\r\n\r\n",
                                request.resourcePath, request.host, credentials, resumeOffset, request.referer);
    } else if (credentials == nullptr) {
        headerLength = snprintf(header, sizeof(header),
                                "POST %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
                                "TE: identity, chunked\r\nConnection: Close\r\nRange: bytes=%u-\r\n"
                                "Referer: %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n",
                                request.resourcePath, request.host, resumeOffset, request.referer, contentType,
                                int(bodyLength));
    } else {
        headerLength = snprintf(header, sizeof(header),
                                "POST %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\n"
                                "TE: identity, chunked\r\nAuthorization: Basic %s\r\nConnection: Close\r\n"
                                "Range: bytes=%u-\r\nReferer: %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n",
                                request.resourcePath, request.host, credentials, resumeOffset, request.referer,
                                contentType, int(bodyLength));
    }
    // The encoded credentials are wiped as soon as they are in the header text.
    WipeAndFree(credentials, credentialsLength);
    // snprintf returns the length it would have needed, so a result at or above the buffer size
    // means the header was cut; the partial header, which may hold credentials, is wiped.
    if (headerLength < 0 || headerLength >= int(sizeof(header))) {
        memset(header, 0, sizeof(header));
        NLogger::Log("HTTP: request headers do not fit");
        return nullptr;
    }

    // A POST gets CR LF after its body, and these two bytes are not counted in the Content-Length
    // it declares.
    const size_t tailLength = isPost ? 2 : 0;
    const size_t length = size_t(headerLength) + size_t(bodyLength) + tailLength;
    char* text = new char[length + 1];
    memcpy(text, header, size_t(headerLength));
    // The header copy on the stack is wiped as soon as it has been moved into the heap text.
    memset(header, 0, sizeof(header));
    if (bodyLength > 0)
        memcpy(text + headerLength, request.body, size_t(bodyLength));
    if (isPost)
        memcpy(text + headerLength + bodyLength, "\r\n", 2);
    text[length] = '\0';
    if (outLength != nullptr)
        *outLength = int32_t(length);
    return text;
}

void NHTTPClient::StoreHeader(NHTTPRequest& request, const char* name, const char* value) {
    NHTTPLock lock;
    // The map's insert takes the value text first and the name text second, in that order.
    request.responseHeaders.insert(NHashedString(value), NHashedString(name));
}

void NHTTPClient::DecodeBody(NHTTPRequest& request) {
    if (request.responseData == nullptr || request.responseDataLength <= 0)
        return;
    const size_t dataLength = size_t(request.responseDataLength);
    // Clamped so a header longer than the data leaves an empty body rather than reading past the
    // buffer.
    const size_t bodyStart = request.headerLength < dataLength ? size_t(request.headerLength) : dataLength;
    const char* body = request.responseData + bodyStart;
    const size_t available = dataLength - bodyStart;

    const NBodyFraming framing = ReadBodyFraming(request);
    std::string decoded;
    // Content-Length takes precedence; with neither framing, decoded stays empty and responseData
    // ends up null.
    if (framing.hasContentLength) {
        // Never more than arrived, whatever the header declared.
        const size_t length = size_t(framing.contentLength) < available ? size_t(framing.contentLength) : available;
        decoded.assign(body, length);
    } else if (framing.chunked) {
        NChunkDecoder chunks;
        // A malformed or unfinished stream is logged, but whatever decoded before the fault is
        // still kept.
        if (!chunks.Feed(body, available, decoded) || !chunks.IsDone())
            NLogger::Log("HTTP: chunked body cut short or malformed");
    }

    delete[] request.responseData;
    request.responseData = nullptr;
    request.responseDataLength = 0;
    // An empty result leaves responseData null and its length 0, not an empty buffer.
    if (decoded.empty())
        return;
    // Only text bodies get a terminating zero; binary bodies are exactly their length long.
    const size_t bufferLength = decoded.size() + (framing.text ? 1 : 0);
    request.responseData = new char[bufferLength];
    memcpy(request.responseData, decoded.data(), decoded.size());
    if (framing.text)
        request.responseData[decoded.size()] = '\0';
    request.responseDataLength = int32_t(decoded.size());
}

int NHTTPClient::TransferThread(void* data) {
    NHTTPRequest* request = static_cast<NHTTPRequest*>(data);
    // Held for the whole transfer, so the caller can tell by trying this mutex whether the
    // transfer still runs.
    SDL_LockMutex(request->mutex);
    LogFormat("Grabbed mutex (%s)", request->resourcePath != nullptr ? request->resourcePath : "");

    NTransfer transfer(*request);
    transfer.Run();

    LogFormat("Released mutex (%s)", request->resourcePath != nullptr ? request->resourcePath : "");
    SDL_UnlockMutex(request->mutex);

    // Freed after the unlock but before the count drops, so once the count reaches zero no
    // transfer thread still owns a request.
    FreeRequest(request);
    NHTTPLock lock;
    --gRunningTransfers;
    return 0;
}

//-----------------------------------------------------------------------------
// URL text

void URLEncode(const char* text, uint32_t length, char** outText, uint32_t* outLength) {
    // Reserving the input length covers the common case; each encoded character grows the text by
    // two more bytes.
    std::string encoded;
    encoded.reserve(length);
    for (uint32_t index = 0; index < length; ++index) {
        const char* code = URLCodeFor(text[index]);
        if (code != nullptr)
            encoded += code;
        else
            encoded += text[index];
    }
    *outText = NewTextFrom(encoded, outLength);
}

void URLDecode(const char* text, uint32_t length, char** outText, uint32_t* outLength) {
    std::string decoded;
    decoded.reserve(length);
    for (uint32_t index = 0; index < length;) {
        // A '%' with fewer than three bytes left is copied as it stands.
        if (text[index] == '%' && index + 3 <= length) {
            char matched = 0;
            bool found = false;
            for (const NURLCode& entry : kURLCodes) {
                // The match is byte-exact against the table, so a code in another letter case, or
                // one not listed, is kept as its three characters.
                if (memcmp(text + index, entry.code, 3) == 0) {
                    matched = entry.character;
                    found = true;
                    break;
                }
            }
            if (found) {
                decoded += matched;
                index += 3;
                continue;
            }
        }
        decoded += text[index];
        ++index;
    }
    *outText = NewTextFrom(decoded, outLength);
}

void BuildQueryString(const NUtilMap<NString, NString>& parameters, NString& outQuery) {
    std::string query;
    bool first = true;
    // Pairs are written in the map's iteration order, joined by '&', with keys and values encoded
    // apart: {"a b": "1"} gives "a%20b=1".
    for (NUtilMapIter<NString, NString> it(parameters); it.isValid(); it.next()) {
        char* key = nullptr;
        char* value = nullptr;
        uint32_t keyLength = 0;
        uint32_t valueLength = 0;
        URLEncode(it.current->key.c_str(), uint32_t(it.current->key.Length()), &key, &keyLength);
        URLEncode(it.current->value.c_str(), uint32_t(it.current->value.Length()), &value, &valueLength);
        if (!first)
            query += '&';
        query.append(key, keyLength);
        query += '=';
        query.append(value, valueLength);
        // URLEncode hands out new[] buffers, freed here once copied into the query.
        delete[] key;
        delete[] value;
        first = false;
    }
    // The length is given explicitly, so the query text is not re-measured.
    outQuery = NString(query.c_str(), int(query.size()));
}
