#pragma once
// NHTTPClient: one HTTP/1.1 GET or POST per call, on a thread of its own
// ("HTTP Thread"), with optional Basic authorisation, resumable downloads into
// "<local path>.part" and an optional checksum test. Results arrive through
// the request's callbacks, on the transfer thread.
//
// A download replaces the local file only after a complete, successful
// transfer: status 2xx (206 when resuming at an offset) and the whole body
// (Content-Length bytes, or a chunked body up to its last chunk). Otherwise
// the old file stays and only the part file changed.
//
// Credentials never reach the log. Header texts (host, path, referer,
// content type) holding CR or LF are refused, so no caller text can add
// header lines.
//
// Also here: percent-encoding of URL text and the query-string builder.
// Results of URLEncode and URLDecode are new[] arrays owned by the caller.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"

struct SDL_mutex;

// data is valid only during the call; length is the content length, or the
// bytes delivered when they differ from it (a short or chunked body).
typedef void (*NHTTPCompletionCallback)(const char* data, int32_t length, uint64_t userValue);
typedef void (*NHTTPTimeoutCallback)(uint64_t userValue, float elapsedSeconds);
typedef void (*NHTTPProgressCallback)(int32_t bytes, int32_t expectedBytes, uint64_t userValue, int32_t phase);
typedef void (*NHTTPNoDataCallback)(uint64_t userValue);
typedef void (*NHTTPRenameCallback)(const NString& finalPath, const NString& partPath);

// The request descriptor. The caller fills it and passes it to StartRequest,
// which works on a deep copy; texts are NUL-terminated and stay the caller's.
struct NHTTPRequest {
    enum Status : uint32_t { STATUS_PENDING = 0, STATUS_DONE = 2 };
    enum Method : uint32_t { METHOD_GET = 1, METHOD_POST = 2 };
    enum ProgressPhase : int32_t {
        PROGRESS_RECEIVING = 0,         // bytes so far (header included), -1
        PROGRESS_RECEIVING_SIZED = 1,   // body bytes so far, expected body bytes
        PROGRESS_FINISHED = 2,
        PROGRESS_CHECKING = 3,
        PROGRESS_CHECKSUM_MISMATCH = 4,  // the part file is not moved into place
        PROGRESS_CHECKSUM_SAME = 5,      // the new file equals the existing one
        PROGRESS_CHECKSUM_NEW = 6,
    };

    uint32_t status = STATUS_PENDING;
    SDL_mutex* mutex = nullptr;  // held by the transfer from its start to its end
    uint32_t method = METHOD_GET;
    const char* host = nullptr;          // required
    const char* resourcePath = nullptr;  // required
    const char* referer = nullptr;       // required
    const char* contentType = nullptr;   // POST; "text/plain" when null
    char* responseData = nullptr;
    int32_t responseDataLength = 0;
    uint64_t headerLength = 0;  // response header bytes with the blank line
    int32_t received = 0;       // bytes received + resume offset
    int32_t headerSize = -1;    // header length, -1 when no header end came
    int32_t contentLength = -1;  // Content-Length (-1 when none) + resume offset
    NUtilMap<NHashedString, NHashedString> responseHeaders;  // read under the HTTP mutex
    const char* body = nullptr;
    int32_t bodyLength = 0;
    uint64_t completionUserValue = 0;
    uint64_t timeoutUserValue = 0;
    float timeout = 0.0f;  // seconds of silence; 0 or less waits for ever
    uint64_t progressUserValue = 0;
    int32_t progressInterval = 0;  // bytes between reports; 0 or less: none
    uint64_t noDataUserValue = 0;
    const char* localPath = nullptr;  // set: the body goes to this file
    const char* expectedChecksum = nullptr;  // 8 hexadecimal digits or null
    bool resume = false;  // false: an existing part file is deleted first
    uint32_t resumeOffset = 0;
    NHTTPCompletionCallback completionCallback = nullptr;
    NHTTPTimeoutCallback timeoutCallback = nullptr;
    NHTTPProgressCallback progressCallback = nullptr;
    NHTTPNoDataCallback noDataCallback = nullptr;
    NHTTPRenameCallback renameCallback = nullptr;  // set: the caller moves the file
    const char* userName = nullptr;
    const char* password = nullptr;
};

class NHTTPClient {
public:
    // Starts the transfer of a copy of request on an "HTTP Thread" and
    // answers the request's mutex (also stored in request.mutex); null when
    // no thread could be started. The transfer holds the mutex until it ends.
    // The client never destroys it: a caller done with it destroys it once the
    // transfer is over.
    static SDL_mutex* StartRequest(NHTTPRequest& request);
    static bool HasActiveThreads();
    static int32_t GetActiveThreadCount();

    // The port requests connect to: 80, unless a test points the client at
    // its own server.
    static void SetPort(uint16_t port);
    static uint16_t GetPort();

    // A deep copy: every text, the body; no response. FreeRequest deletes it.
    static NHTTPRequest* CopyRequest(const NHTTPRequest& request);
    static void FreeRequest(NHTTPRequest* request);

    // The request line, headers and POST body in a new[] text (delete[]);
    // null for another method, a missing required text, a header text with
    // CR or LF, or headers longer than kRequestHeaderSize - 1 bytes.
    static constexpr int kRequestHeaderSize = 512;
    static char* BuildRequestText(const NHTTPRequest& request, int32_t* outLength);

    // One response header, under the HTTP mutex.
    static void StoreHeader(NHTTPRequest& request, const char* name, const char* value);
    // Turns the received response (responseData from the header on) into the
    // body: Content-Length bytes (no more than arrived), else the whole
    // chunked body; a NUL follows text types. No body leaves null data.
    static void DecodeBody(NHTTPRequest& request);

    static int TransferThread(void* data);
};

// Percent-encodes the characters of the URL table (letters, digits and bytes
// above 127 stay); a NUL follows the result.
void URLEncode(const char* text, uint32_t length, char** outText, uint32_t* outLength);
// Decodes the codes URLEncode writes, matched exactly (case included); any
// other '%' is copied as it stands.
void URLDecode(const char* text, uint32_t length, char** outText, uint32_t* outLength);
// "key=value&key=value" in key order, keys and values encoded.
void BuildQueryString(const NUtilMap<NString, NString>& parameters, NString& outQuery);
