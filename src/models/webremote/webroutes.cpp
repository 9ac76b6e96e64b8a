/*
 * Decides what each request to the web remote gets and turns answers into bytes. WebRoutes::decide
 * checks the host first, then path and method, then the token where one is needed; the first
 * failure ends it with a JSON error. Requests that change the wall go on to command(), which tests
 * them against m_view, the server's copy of the wall. Nothing is carried out here: the WebDecision
 * tells the caller what to do. Token and hosts must be set beforehand, since an empty token
 * matches nothing and an empty host set refuses every request.
 */
#include "models/webremote/webroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tafelton {

namespace {

// A status absent from this table is still sent with its number, but with "Unknown" beside it.
QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// toHtmlEscaped leaves the single quote alone; replacing it too makes the text fit for attributes
// in either kind of quotes.
QByteArray htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")).toUtf8();
}

// A number of one to three digits, 1..max; 0 when it is none.
int smallNumber(QByteArrayView text, int max)
{
    // Three digits at most keep n within 999, so it cannot overflow. With max 30, "7" and "007"
    // give 7, while "31", "0" and "+7" give 0.
    if (text.isEmpty() || text.size() > 3)
        return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= max ? n : 0;
}

WebDecision answered(WebAnswer answer)
{
    WebDecision decision;
    decision.answer = std::move(answer);
    return decision;
}

WebDecision notAllowed(const char* allow)
{
    WebAnswer answer = WebAnswer::error(405, "method_not_allowed",
                                        QStringLiteral("This address takes %1 only.").arg(QLatin1String(allow)));
    answer.allow = allow;
    return answered(std::move(answer));
}

}  // namespace

QByteArray WebAnswer::toBytes(bool keepAlive) const
{
    QByteArray bytes;
    bytes.reserve(body.size() + 400);
    bytes += "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    bytes += "Content-Type: " + contentType + "\r\n";
    // Counts the body's bytes, not characters. On a connection kept open the client finds the
    // start of the next answer by this number.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "Cache-Control: no-store\r\n";
    bytes += "X-Content-Type-Options: nosniff\r\n";
    bytes += "X-Frame-Options: DENY\r\n";
    bytes += "Referrer-Policy: no-referrer\r\n";
    // Under this policy the browser runs no script or style written inline in the page; they have
    // to come from addresses such as /remote.js and /remote.css.
    if (contentType.startsWith("text/html"))
        bytes += "Content-Security-Policy: default-src 'self'; connect-src 'self'; frame-ancestors 'none'\r\n";
    if (!allow.isEmpty())
        bytes += "Allow: " + allow + "\r\n";
    // HTTP requires a 401 to name a way to authenticate.
    if (status == 401)
        bytes += "WWW-Authenticate: X-Tafelton-Token\r\n";
    bytes += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    bytes += "\r\n";
    bytes += body;
    return bytes;
}

WebAnswer WebAnswer::json(int status, const QJsonObject& object)
{
    WebAnswer answer;
    answer.status = status;
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return answer;
}

WebAnswer WebAnswer::error(int status, const QByteArray& code, const QString& reason)
{
    return json(status,
                QJsonObject{{QStringLiteral("status"), status},
                            {QStringLiteral("code"), QString::fromLatin1(code)},
                            {QStringLiteral("error"), reason}});
}

bool WebWallView::isAssigned(int slot) const
{
    // Must come before the array access: slots count from 1 and the array from 0, so slot 0 would
    // become a huge index.
    if (!SlotTable::isValidSlot(slot))
        return false;
    const QString state = slotStates[std::size_t(slot - 1)].value(QStringLiteral("state")).toString();
    // A slot whose object has not been filled yet has no "state", reads as an empty string and
    // counts as unassigned.
    return !state.isEmpty() && state != QStringLiteral("empty");
}

bool WebWallView::unsaved() const
{
    // A missing "cart" or "unsaved" reads as false, because QJson gives an empty object or the
    // default instead of failing. favouriteCount likewise yields 0.
    return fields.value(QStringLiteral("cart")).toObject().value(QStringLiteral("unsaved")).toBool();
}

int WebWallView::favouriteCount() const
{
    return int(fields.value(QStringLiteral("favourites")).toObject().value(QStringLiteral("entries")).toArray().size());
}

bool WebWallView::hasTalkOver() const
{
    // The value's presence matters, not its setting: false still means that the wall has a
    // talk-over, while absent or null means none.
    return fields.value(QStringLiteral("talkover")).isBool();
}

QJsonObject WebWallView::whole() const
{
    QJsonObject object = fields;
    QJsonArray list;
    // Appended in slot order, so slot 1 is the list's first entry.
    for (const QJsonObject& slot : slotStates)
        list.append(slot);
    object.insert(QStringLiteral("slots"), list);
    return object;
}

// "Studio:8080" gives "studio" and "[::1]:8080" gives "::1". An IPv6 address without brackets is
// refused: "::1" has its first colon at 0, which leaves the name empty.
QByteArray WebRoutes::hostPart(QByteArrayView host)
{
    host = host.trimmed();
    // Checks the form only, one to five digits; the port is not compared with the one in use.
    const auto isPort = [](QByteArrayView text) {
        if (text.isEmpty() || text.size() > 5)
            return false;
        for (char c : text)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    QByteArrayView name;
    QByteArrayView rest;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        // Covers both a missing bracket (-1) and "[]" (1).
        if (close < 2)
            return {};
        name = host.sliced(1, close - 1);
        rest = host.sliced(close + 1);
    } else {
        const qsizetype colon = host.indexOf(':');
        name = colon < 0 ? host : host.first(colon);
        rest = colon < 0 ? QByteArrayView() : host.sliced(colon);
    }
    if (name.isEmpty() || (!rest.isEmpty() && (rest.front() != ':' || !isPort(rest.sliced(1)))))
        return {};
    return name.toByteArray().toLower();
}

bool WebRoutes::hostAllowed(const WebRequest& request) const
{
    const QByteArray host = hostPart(request.header("host"));
    return !host.isEmpty() && m_hosts.contains(host);
}

bool WebRoutes::tokenMatches(QByteArrayView given) const
{
    // Without the test for an empty m_token, an empty given value would have the same size, skip
    // the loop and match.
    if (m_token.isEmpty() || given.size() != m_token.size())
        return false;
    // The same time for every wrong token of the right length.
    unsigned char difference = 0;
    // OR keeps every differing bit, so a single wrong byte at any place leaves difference nonzero.
    // Do not leave the loop early: the time taken would then depend on where the first wrong byte
    // is.
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ m_token[i]);
    return difference == 0;
}

WebAnswer WebRoutes::page(const WebClient& client) const
{
    if (!m_page.problem.isEmpty())
        return WebAnswer::error(500, "page_missing", QString::fromUtf8(m_page.problem));
    WebAnswer answer;
    answer.contentType = "text/html; charset=utf-8";
    // Filled in on a copy, so that m_page.html keeps its places for the next request, which may
    // come from another kind of client.
    QByteArray html = m_page.html;
    // On this computer the page carries its token; a device on the network
    // brings it in the address it was given (the QR code), so that reaching
    // the port is not enough to fire the wall.
    html.replace("{{token}}", client.loopback ? m_token : QByteArray());
    // Texts are escaped because they land in markup. A place whose name is not in the map stays in
    // the page as written.
    for (const auto& [name, text] : m_view.texts)
        html.replace("{{text:" + name + "}}", htmlEscaped(text));
    answer.body = html;
    return answer;
}

WebDecision WebRoutes::decide(const WebRequest& request, QByteArrayView body, const WebClient& client) const
{
    // DNS rebinding: a page of another site whose name now points here
    // still names its own site in Host.
    if (!hostAllowed(request))
        return answered(WebAnswer::error(
            403, "wrong_host", QStringLiteral("This remote answers to the addresses of its own computer only.")));
    const QByteArray& path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";

    // These three ask for no token: a browser opening an address or loading a style sheet or
    // script cannot add kTokenHeader.
    if (path == "/" || path == "/remote.css" || path == "/remote.js") {
        if (!get)
            return notAllowed("GET");
        if (path == "/")
            return answered(page(client));
        WebAnswer answer;
        answer.contentType = path == "/remote.css" ? "text/css; charset=utf-8" : "text/javascript; charset=utf-8";
        answer.body = path == "/remote.css" ? m_page.css : m_page.script;
        return answered(answer);
    }
    if (!path.startsWith("/api/"))
        return answered(WebAnswer::error(404, "not_found", QStringLiteral("No such address.")));

    if (path == "/api/events") {
        if (!get)
            return notAllowed("GET");
        // A browser's WebSocket cannot set headers of its own, so this path alone also takes the
        // token from the query.
        QByteArray given = request.header(kTokenHeader);
        if (given.isEmpty())
            given = queryValue(request.query, "token");
        if (!tokenMatches(given))
            return answered(WebAnswer::error(401, "token", QStringLiteral("The token is missing or wrong.")));
        // A page of another site may open a WebSocket here (browsers let it):
        // its Origin gives it away.
        const QByteArray origin = request.header("origin");
        if (!origin.isEmpty() && origin.toLower() != "http://" + request.header("host").toLower())
            return answered(
                WebAnswer::error(403, "wrong_origin", QStringLiteral("Events are for the remote's own page.")));
        if (request.header("upgrade").toLower() != "websocket")
            return answered(WebAnswer::error(400, "not_websocket", QStringLiteral("This address is a WebSocket.")));
        WebDecision decision;
        decision.kind = WebDecision::Kind::Events;
        return decision;
    }
    if (path == "/api/wall") {
        if (!get)
            return notAllowed("GET");
        if (!tokenMatches(request.header(kTokenHeader)))
            return answered(WebAnswer::error(401, "token", QStringLiteral("The token is missing or wrong.")));
        return answered(WebAnswer::json(200, m_view.whole()));
    }
    // Everything else changes the wall: POST with the token in its header,
    // which a form or a link of another site cannot send.
    static const QRegularExpression known(
        QStringLiteral("^/api/(slots/[^/]+/(press|stop)|stop_all|talkover|favourites/[^/]+/choose)$"));
    // The pattern fixes only the path's shape. "/api/slots/99/press" passes and gets its 404 from
    // command(), after the token check. command() relies on this shape, so a new kind of path has
    // to be added in both places.
    if (!known.match(QString::fromLatin1(path)).hasMatch())
        return answered(WebAnswer::error(404, "not_found", QStringLiteral("No such address.")));
    if (!post)
        return notAllowed("POST");
    if (!tokenMatches(request.header(kTokenHeader)))
        return answered(WebAnswer::error(401, "token", QStringLiteral("The token is missing or wrong.")));
    return command(request, body);
}

WebDecision WebRoutes::command(const WebRequest& request, QByteArrayView body) const
{
    // "/api/slots/7/press" splits into "", "api", "slots", "7" and "press", so the kind is part 2,
    // the number part 3 and the verb part 4. value() gives an empty array for a part that is not
    // there, as with "/api/stop_all".
    const QList<QByteArray> parts = request.path.split('/');  // "", "api", ...
    WebDecision decision;
    decision.kind = WebDecision::Kind::Command;
    decision.command.origin = PressOrigin::Web;
    const QByteArray what = parts.value(2);
    if (what == "stop_all") {
        decision.command.kind = RemoteCommand::Kind::StopAll;
        return decision;
    }
    if (what == "talkover") {
        if (!m_view.hasTalkOver())
            return answered(WebAnswer::error(404, "no_talkover", QStringLiteral("This wall has no talk-over.")));
        // An empty or broken body becomes an empty object, in which "on" is undefined, so it ends
        // in the same 400 as {"on": 1} or {"on": "true"}.
        const QJsonObject object = QJsonDocument::fromJson(body.toByteArray()).object();
        const QJsonValue on = object.value(QStringLiteral("on"));
        if (!on.isBool())
            return answered(
                WebAnswer::error(400, "bad_body", QStringLiteral("Send {\"on\": true} or {\"on\": false}.")));
        decision.command.kind = RemoteCommand::Kind::TalkOver;
        decision.command.engaged = on.toBool();
        return decision;
    }
    if (what == "favourites") {
        const int number = smallNumber(parts.value(3), 999);
        // Zero stands for anything that is not a number from 1 to 999. With five favourites, 5
        // passes and 6 gets a 404.
        if (number == 0 || number > m_view.favouriteCount())
            return answered(
                WebAnswer::error(404, "no_favourite", QStringLiteral("There is no favourite of that number.")));
        // Asked of the GUI thread, which knows for sure; a cart with unsaved
        // changes is refused here already, without a word on the studio screen.
        if (m_view.unsaved())
            return answered(WebAnswer::error(
                409, "unsaved_changes",
                QStringLiteral("The cart on the wall has unsaved changes; save it on the studio screen first.")));
        // Replaces the Command kind set at the top; the caller then goes by favourite, not
        // command.
        decision.kind = WebDecision::Kind::ChooseFavourite;
        decision.favourite = number;
        return decision;
    }
    const int slot = smallNumber(parts.value(3), kSlotCount);
    if (slot == 0)
        return answered(WebAnswer::error(404, "no_slot", QStringLiteral("Slots are numbered 1 to 30.")));
    // The pattern in decide() lets only "press" and "stop" through, so whatever is not "press" is
    // a stop. A third verb would need its own case here.
    const bool press = parts.value(4) == "press";
    // As MIDI and OSC: an empty slot is left alone, no dialog pops up.
    if (!m_view.isAssigned(slot))
        return answered(WebAnswer::error(409, "empty_slot", QStringLiteral("Slot %1 is empty.").arg(slot)));
    decision.command.kind = press ? RemoteCommand::Kind::Press : RemoteCommand::Kind::Stop;
    decision.command.slot = slot;
    return decision;
}

}  // namespace tafelton
