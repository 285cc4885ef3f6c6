#pragma once

#include <curl/curl.h>

/// Makes `curl` close its sockets gracefully: it ends its own sending first, then reads and
/// drops what the server still sends until the server closes too (at most about a second),
/// and only then closes. A socket closed with unread bytes in it is reset instead of closed,
/// and a reset makes the server drop the end of an upload it has not read yet: TLS servers
/// such as vsftpd then refuse the whole file ("426 Failure reading network stream"). Under
/// TLS 1.3 such unread bytes come on every data connection (the server's session tickets).
void CloseSocketsGracefully(CURL* curl);
