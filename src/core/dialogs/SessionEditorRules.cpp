/*
 * Text checks for the session editor that need no window: trimming backslashes from a home folder,
 * reading a bounded integer field, spotting a password in a server text, and building the messages
 * it shows. All messages are translated in the SessionEditorRules context. No state is shared
 * between calls apart from the list of servers, which is built once.
 */
#include "core/dialogs/SessionEditorRules.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// The text in the user's language.
QString Tr(const char* text) {
    // Looks the text up at run time; the literals passed in are marked with QT_TRANSLATE_NOOP so
    // the translation tools still find them.
    return QCoreApplication::translate("SessionEditorRules", text);
}

}  // namespace

namespace SessionEditorRules {

QString NormaliseHomeFolder(QString folder) {
    // Only one backslash goes at each end, so a folder written with two leading backslashes keeps
    // one; the end is trimmed first, so a lone backslash becomes empty before the start is
    // checked.
    if (folder.endsWith(QLatin1Char('\\'))) {
        folder.chop(1);
    }
    if (folder.startsWith(QLatin1Char('\\'))) {
        folder.remove(0, 1);
    }
    return folder;
}

QString CheckIntegerInRange(const QString& text, int low, int high, int* value) {
    const QString notAnInteger =
        Tr(QT_TRANSLATE_NOOP("SessionEditorRules", "Please enter an integer."));
    // Blanks around the number are allowed, as the framework's scan allowed them; an
    // empty field reads as 0 and so fails the range check.
    const QString trimmed = text.trimmed();
    int i = 0;
    bool negative = false;
    // A sign on its own is refused here; without this check "-" would read as 0 and could pass the
    // range check.
    if (!trimmed.isEmpty() && (trimmed[0] == QLatin1Char('-') || trimmed[0] == QLatin1Char('+'))) {
        negative = trimmed[0] == QLatin1Char('-');
        i = 1;
        if (trimmed.size() == 1) {
            return notAnInteger;
        }
    }
    long long number = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        // Anything other than an ASCII digit after the sign is refused, including inner blanks, a
        // decimal point or a second sign.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return notAnInteger;
        }
        // Saturate: a long run of digits is still an integer, only far out of range.
        number = std::min<long long>(number * 10 + (c.unicode() - '0'), INT_MAX + 1LL);
    }
    if (negative) {
        number = -number;
    }
    // The comparison is done in long long, so the value is exact before the cast below; with low
    // 10 and high 50, "5" gets the message naming 10 and 50.
    if (number < low || number > high) {
        return Tr(QT_TRANSLATE_NOOP("SessionEditorRules",
                                    "Please enter an integer between %1 and %2."))
            .arg(low)
            .arg(high);
    }
    // value is written only on success; when a message is returned, it keeps whatever the caller
    // had in it.
    if (value != nullptr) {
        *value = static_cast<int>(number);
    }
    return QString();
}

QString ServerRequiredMessage() {
    // The example host is put in after translation, so translators see only %1.
    return Tr(QT_TRANSLATE_NOOP("SessionEditorRules",
                                "A server name (for example, %1) or IP address is required."))
        .arg(QLatin1String(kExampleServer));
}

bool ServerTextHasPassword(const QString& server) {
    // The account ends at the last "@" (a password may hold "@" itself); a ":" in it
    // separates the password. A port (":21") or an IPv6 address comes after the "@" or
    // stands without one, so neither counts.
    const qsizetype at = server.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        return false;
    }
    QStringView account = QStringView(server).left(at);
    // Only the first "://" is cut, so the scheme's own ":" never counts as a password separator.
    const qsizetype scheme = account.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        account = account.mid(scheme + 3);
    }
    return account.contains(QLatin1Char(':'));
}

QString PasswordInServerMessage() {
    return Tr(QT_TRANSLATE_NOOP(
        "SessionEditorRules",
        "The server name must not contain a user name and password. Please enter them in the "
        "User Name and Password fields."));
}

const QStringList& KnownFtpServers() {
    // Long-standing public archives and mirrors that accept anonymous logins.
    static const QStringList servers = {
        QStringLiteral("ftp.acc.umu.se"),
        QStringLiteral("ftp.afrinic.net"),
        QStringLiteral("ftp.apnic.net"),
        QStringLiteral("ftp.arin.net"),
        QStringLiteral("ftp.arnes.si"),
        QStringLiteral("ftp.at.debian.org"),
        QStringLiteral("ftp.au.debian.org"),
        QStringLiteral("ftp.belnet.be"),
        QStringLiteral("ftp.bit.nl"),
        QStringLiteral("ftp.br.debian.org"),
        QStringLiteral("ftp.ca.debian.org"),
        QStringLiteral("ftp.cc.uoc.gr"),
        QStringLiteral("ftp.ch.debian.org"),
        QStringLiteral("ftp.cs.cmu.edu"),
        QStringLiteral("ftp.cs.princeton.edu"),
        QStringLiteral("ftp.cs.uu.nl"),
        QStringLiteral("ftp.cs.wisc.edu"),
        QStringLiteral("ftp.ctan.org"),
        QStringLiteral("ftp.cuhk.edu.hk"),
        QStringLiteral("ftp.cvut.cz"),
        QStringLiteral("ftp.cz.debian.org"),
        QStringLiteral("ftp.de.debian.org"),
        QStringLiteral("ftp.debian.org"),
        QStringLiteral("ftp.dk.debian.org"),
        QStringLiteral("ftp.ee.lbl.gov"),
        QStringLiteral("ftp.eenet.ee"),
        QStringLiteral("ftp.es.debian.org"),
        QStringLiteral("ftp.esat.net"),
        QStringLiteral("ftp.fau.de"),
        QStringLiteral("ftp.fi.debian.org"),
        QStringLiteral("ftp.fr.debian.org"),
        QStringLiteral("ftp.freebsd.org"),
        QStringLiteral("ftp.fu-berlin.de"),
        QStringLiteral("ftp.funet.fi"),
        QStringLiteral("ftp.gnome.org"),
        QStringLiteral("ftp.gnu.org"),
        QStringLiteral("ftp.gnupg.org"),
        QStringLiteral("ftp.gwdg.de"),
        QStringLiteral("ftp.halifax.rwth-aachen.de"),
        QStringLiteral("ftp.heanet.ie"),
        QStringLiteral("ftp.hosteurope.de"),
        QStringLiteral("ftp.hu.debian.org"),
        QStringLiteral("ftp.ibiblio.org"),
        QStringLiteral("ftp.icm.edu.pl"),
        QStringLiteral("ftp.iij.ad.jp"),
        QStringLiteral("ftp.imagemagick.org"),
        QStringLiteral("ftp.info-zip.org"),
        QStringLiteral("ftp.internic.net"),
        QStringLiteral("ftp.is.co.za"),
        QStringLiteral("ftp.isc.org"),
        QStringLiteral("ftp.it.debian.org"),
        QStringLiteral("ftp.jaist.ac.jp"),
        QStringLiteral("ftp.jp.debian.org"),
        QStringLiteral("ftp.kaist.ac.kr"),
        QStringLiteral("ftp.kernel.org"),
        QStringLiteral("ftp.kr.debian.org"),
        QStringLiteral("ftp.lacnic.net"),
        QStringLiteral("ftp.linux.cz"),
        QStringLiteral("ftp.linux.org.uk"),
        QStringLiteral("ftp.lip6.fr"),
        QStringLiteral("ftp.lysator.liu.se"),
        QStringLiteral("ftp.mcs.anl.gov"),
        QStringLiteral("ftp.mirrorservice.org"),
        QStringLiteral("ftp.mozilla.org"),
        QStringLiteral("ftp.ncbi.nlm.nih.gov"),
        QStringLiteral("ftp.netbsd.org"),
        QStringLiteral("ftp.nl.debian.org"),
        QStringLiteral("ftp.nluug.nl"),
        QStringLiteral("ftp.ntua.gr"),
        QStringLiteral("ftp.openbsd.org"),
        QStringLiteral("ftp.openssl.org"),
        QStringLiteral("ftp.osuosl.org"),
        QStringLiteral("ftp.pasteur.fr"),
        QStringLiteral("ftp.pbone.net"),
        QStringLiteral("ftp.perl.org"),
        QStringLiteral("ftp.pl.debian.org"),
        QStringLiteral("ftp.postgresql.org"),
        QStringLiteral("ftp.proxad.net"),
        QStringLiteral("ftp.rediris.es"),
        QStringLiteral("ftp.rfc-editor.org"),
        QStringLiteral("ftp.riken.jp"),
        QStringLiteral("ftp.ring.gr.jp"),
        QStringLiteral("ftp.ripe.net"),
        QStringLiteral("ftp.ru.debian.org"),
        QStringLiteral("ftp.samba.org"),
        QStringLiteral("ftp.se.debian.org"),
        QStringLiteral("ftp.sjtu.edu.cn"),
        QStringLiteral("ftp.slackware.com"),
        QStringLiteral("ftp.sunet.se"),
        QStringLiteral("ftp.switch.ch"),
        QStringLiteral("ftp.task.gda.pl"),
        QStringLiteral("ftp.tu-chemnitz.de"),
        QStringLiteral("ftp.tw.debian.org"),
        QStringLiteral("ftp.uio.no"),
        QStringLiteral("ftp.uk.debian.org"),
        QStringLiteral("ftp.uni-bayreuth.de"),
        QStringLiteral("ftp.uninett.no"),
        QStringLiteral("ftp.us.debian.org"),
        QStringLiteral("ftp.vim.org"),
        QStringLiteral("ftp.x.org"),
    };
    // The list is built on the first call and the same reference is returned after that; C++
    // guarantees that a function-local static is initialised once, even when threads race to the
    // first call.
    return servers;
}

}  // namespace SessionEditorRules
