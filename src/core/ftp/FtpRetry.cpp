#include "core/ftp/FtpRetry.h"

#include <curl/curl.h>

namespace FtpRetry {

bool IsTransientTransport(long code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:         // refused or unreachable just now
        case CURLE_FTP_ACCEPT_FAILED:       // the server's data connection did not come
        case CURLE_FTP_ACCEPT_TIMEOUT:      //   in time (active mode)
        case CURLE_FTP_CANT_GET_HOST:       // the passive address could not be reached
        case CURLE_PARTIAL_FILE:            // fewer bytes than announced
        case CURLE_OPERATION_TIMEDOUT:      // a time-out, a stall
        case CURLE_GOT_NOTHING:             // the server closed without a word
        case CURLE_SEND_ERROR:              // reset or closed while sending
        case CURLE_RECV_ERROR:              //   or while receiving
        case CURLE_FTP_WEIRD_SERVER_REPLY:  // a reply cut off by a closed connection
        case CURLE_SSL_CONNECT_ERROR:       // a handshake broken off
            return true;
        default:
            return false;
    }
}

bool IsTransient(const HostError& error) {
    return TransferRetry::IsTransient(error, IsTransientTransport);
}

}  // namespace FtpRetry
