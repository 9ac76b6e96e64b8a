#pragma once

class QUrl;

namespace tafelton {

// The desktop's service that opens a document with the program the user
// chose for its type; the manual goes through it. Replaceable so that tests
// see what would have been opened. GUI thread only.
class DocumentService {
public:
    virtual ~DocumentService() = default;
    // Returns at once; false when the desktop has no way to open it.
    virtual bool openUrl(const QUrl& url) = 0;
};

}  // namespace tafelton
