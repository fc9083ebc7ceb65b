#pragma once
// The system's URL-cracking and URL-combining services: an address is read
// once, as a browser reads it, into its parts, and every form the program
// writes out (a request's target, a Host header, a proxy's request line, the
// browser's argument, the page scan's comparable form) is built from those
// parts in one place.
//
// Texts are the program's internal 8-bit text (Windows-1252, characters it
// lacks kept as their UTF-8 bytes). The parts hold ASCII only: the host in its
// IDNA form, everything else percent-encoded from the UTF-8 bytes.
#include <string_view>

#include "platform/rtl/Sysutils.h"

// An address as a browser reads it, parsed once.
struct TUrlParts {
  AnsiString Scheme;     // lower case; "http" when the text named none
  AnsiString Host;       // lower case, IDNA (ASCII) form; letters, digits, '-' and '.';
                         // an IPv4 address in dotted decimal, however it was written
  int Port = 0;          // 0 for the scheme's default port, named or not
  AnsiString Path;       // percent-encoded, dot segments removed, always begins with '/'
  AnsiString Query;      // percent-encoded, without its '?'
  bool HasQuery = false; // "?" alone is an empty query
  AnsiString Fragment;   // percent-encoded, without its '#'
  bool HasFragment = false;
};

// Why a text is not a usable address: nothing left after the blanks, a scheme
// without a host ("mailto:a@b.c"; Scheme says which), a host that is not a
// name or an IPv4 address (a number browsers refuse, "127.0.0.256", is
// neither), an IPv6 literal, a port that is not 1..65535.
enum TUrlFault { ufNone, ufEmpty, ufScheme, ufHost, ufIpv6Host, ufPort };

// An absolute address (a source's, a typed one, a redirect's after
// resolving). A text without a scheme is an http address ("host/path",
// "host:8080/x"). Any scheme with a host is accepted (Scheme says which), so
// that each caller refuses the ones it cannot serve. Userinfo is dropped.
TUrlFault CrackUrl(std::string_view text, TUrlParts& url);
// reference resolved against base as browsers resolve it (RFC 3986 section
// 5.2); false when the result is not a usable address (its fault in fault
// when given).
bool CombineUrl(const TUrlParts& base, std::string_view reference, TUrlParts& url,
                TUrlFault* fault = nullptr);

// "/path?query": what follows GET on a direct request.
AnsiString UrlTarget(const TUrlParts& url);
// "host", or "host:port" when the port is not the default: the Host header.
AnsiString UrlHostPort(const TUrlParts& url);
// "scheme://host[:port]/path?query" without the fragment: a proxy's request
// line, the proxy script's url.
AnsiString UrlAbsolute(const TUrlParts& url);
// UrlAbsolute plus "#fragment"; no byte at or below 0x20 or at or above 0x7F
// is left unencoded.
AnsiString UrlForBrowser(const TUrlParts& url);
// The page scan's comparable form: UrlAbsolute with escapes in upper case,
// an empty query ("page?", a link of "?" alone) as none.
AnsiString UrlNormal(const TUrlParts& url);

// The port a connection to the address uses: the named one, else the
// scheme's default.
int UrlConnectPort(const TUrlParts& url);

// A host name (internal text) in its IDNA form; a name of ASCII characters
// alone is kept as it is. False, and name empty, when IDNA refuses it.
bool AsciiHostName(std::string_view host, AnsiString& name);

// A port written as digits alone, 1 to 65535: port 0 reaches no server, and a
// larger number would wrap round to another port.
bool ReadPortText(std::string_view text, int& port);

// The scheme that begins the text, in lower case ("http" of "HTTP://h/"); ""
// when it begins with none, as "host:8080/x" (a host and its port), "a.html",
// "/a.html" and " http://h/" (a blank first) do not.
AnsiString UrlScheme(std::string_view text);
// Whether a scheme (as UrlScheme gives it) is one a browser fetches pages of:
// http or https.
bool IsWebScheme(std::string_view scheme);
// An http or https address as CrackUrl reads it (so as the requests fetch
// it, a text typed without a scheme among them), in the form the browser is
// given it (UrlForBrowser); "" for a text that is no such address.
AnsiString WebUrlForBrowser(std::string_view text);

// The path a "file://" link names, its percent escapes decoded; false when
// the text is no file link (the scheme in any letter case, then "//"), names
// another host than the local one ("" or "localhost"), holds a zero byte, or
// has an escape that is not two hexadecimal digits or that makes a zero byte.
bool FileUrlPath(std::string_view url, AnsiString& path);
// The "file://" link of an absolute path, every byte other than letters,
// digits, "/" and "-._~" escaped, so that a '#', '?' or '%' of a folder's
// name stays part of the path.
AnsiString FileUrlOf(std::string_view path);
