/*
 * Checks which host errors FtpRetry::IsTransient treats as worth another try. A case is a kind
 * plus a code, which is an FTP reply for ServerReply and a curl code for Transport and Stalled.
 * The listed 4xx replies, dropped or timed-out transfers and stalls are transient. 5xx replies,
 * name lookup, login and certificate failures, local file errors, cancels, refusals and None are
 * final.
 */
#include <curl/curl.h>

#include <gtest/gtest.h>

#include "core/ftp/FtpRetry.h"

namespace {

TEST(FtpRetry, TransientFailuresAreTriedAgainFinalOnesAreNot) {
    // The same code can appear under two kinds, such as the timeout under Transport and Stalled,
    // so the answer depends on both.
    const struct {
        HostErrorKind kind;
        long code;
        bool transient;
    } cases[] = {
        {HostErrorKind::ServerReply, 421, true},  // too many connections, closing
        {HostErrorKind::ServerReply, 425, true},  // cannot open the data connection
        {HostErrorKind::ServerReply, 426, true},  // connection closed, transfer aborted
        {HostErrorKind::ServerReply, 450, true},  // file busy
        {HostErrorKind::ServerReply, 452, true},  // no room just now
        {HostErrorKind::ServerReply, 530, false},
        {HostErrorKind::ServerReply, 550, false},
        {HostErrorKind::ServerReply, 553, false},
        {HostErrorKind::Transport, CURLE_RECV_ERROR, true},
        {HostErrorKind::Transport, CURLE_SEND_ERROR, true},
        {HostErrorKind::Transport, CURLE_PARTIAL_FILE, true},
        {HostErrorKind::Transport, CURLE_OPERATION_TIMEDOUT, true},
        {HostErrorKind::Transport, CURLE_GOT_NOTHING, true},
        {HostErrorKind::Transport, CURLE_COULDNT_RESOLVE_HOST, false},
        {HostErrorKind::Transport, CURLE_LOGIN_DENIED, false},
        {HostErrorKind::Transport, CURLE_PEER_FAILED_VERIFICATION, false},
        {HostErrorKind::Stalled, CURLE_OPERATION_TIMEDOUT, true},
        {HostErrorKind::LocalFile, 28, false},  // ENOSPC: the same disk is still full
        {HostErrorKind::Cancelled, CURLE_ABORTED_BY_CALLBACK, false},
        {HostErrorKind::Refused, CURLE_URL_MALFORMAT, false},
        {HostErrorKind::None, 0, false},
    };
    for (const auto& c : cases) {
        // The HostError is built as code, then an empty second member, then kind, so the order
        // must follow the struct's members.
        EXPECT_EQ(FtpRetry::IsTransient(HostError{c.code, {}, c.kind}), c.transient)
            << static_cast<int>(c.kind) << " " << c.code;
    }
}

}  // namespace
