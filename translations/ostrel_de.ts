<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccessibleNames</name>
    <message>
        <source>Open Session</source>
        <translation>Sitzung öffnen</translation>
    </message>
    <message>
        <source>Close Session</source>
        <translation>Sitzung schließen</translation>
    </message>
    <message>
        <source>New Session</source>
        <translation>Neue Sitzung</translation>
    </message>
    <message>
        <source>Edit Session</source>
        <translation>Sitzung bearbeiten</translation>
    </message>
    <message>
        <source>Save Session</source>
        <translation>Sitzung speichern</translation>
    </message>
    <message>
        <source>Open Local File</source>
        <translation>Lokale Datei öffnen</translation>
    </message>
    <message>
        <source>Rename Local File</source>
        <translation>Lokale Datei umbenennen</translation>
    </message>
    <message>
        <source>Delete Local File</source>
        <translation>Lokale Datei löschen</translation>
    </message>
    <message>
        <source>Queue Local Items</source>
        <translation>Lokale Einträge in die Warteschlange</translation>
    </message>
    <message>
        <source>Transfer Queue</source>
        <translation>Warteschlange übertragen</translation>
    </message>
    <message>
        <source>Open Remote File</source>
        <translation>Entfernte Datei öffnen</translation>
    </message>
    <message>
        <source>Rename Remote File</source>
        <translation>Entfernte Datei umbenennen</translation>
    </message>
    <message>
        <source>Delete Remote File</source>
        <translation>Entfernte Datei löschen</translation>
    </message>
    <message>
        <source>Queue Remote Items</source>
        <translation>Entfernte Einträge in die Warteschlange</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Clear Queue</source>
        <translation>Warteschlange leeren</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Lokal</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>More Menus</source>
        <translation>Weitere Menüs</translation>
    </message>
</context>
<context>
    <name>CFileEditorDlg</name>
    <message>
        <source>Text Files (*.txt *.TXT);;Internet Files (*.htm);;Internet Files (*.html);;All Files (*)</source>
        <translation>Textdateien (*.txt *.TXT);;Internetdateien (*.htm);;Internetdateien (*.html);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Ostrel - File Editor</source>
        <translation>Ostrel - Dateieditor</translation>
    </message>
    <message>
        <source>Close File</source>
        <translation>Datei schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Open a local file.</source>
        <translation>Eine lokale Datei öffnen.</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>Create a new file.</source>
        <translation>Eine neue Datei anlegen.</translation>
    </message>
    <message>
        <source>Save Locally</source>
        <translation>Lokal speichern</translation>
    </message>
    <message>
        <source>Save file to local drive.</source>
        <translation>Datei auf dem lokalen Laufwerk speichern.</translation>
    </message>
    <message>
        <source>Save to Host</source>
        <translation>Auf dem Server speichern</translation>
    </message>
    <message>
        <source>Save file to Host.</source>
        <translation>Datei auf dem Server speichern.</translation>
    </message>
    <message>
        <source>Read only: the file holds zero (NUL) bytes, which saving from here would lose.</source>
        <translation>Nur lesen: Die Datei enthält Nullbytes (NUL), die beim Speichern von hier aus verloren gingen.</translation>
    </message>
    <message>
        <source>The lines of this file end in more than one way. Saving ends them all with %1, as its first line does.<byte value="xd"/>
<byte value="xd"/>
Save it so?</source>
        <translation>Die Zeilen dieser Datei enden auf verschiedene Weise. Beim Speichern enden alle mit %1, wie ihre erste Zeile.<byte value="xd"/>
<byte value="xd"/>
So speichern?</translation>
    </message>
    <message>
        <source>Save changes?</source>
        <translation>Änderungen speichern?</translation>
    </message>
</context>
<context>
    <name>CFtpWorkerDlg</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden...</translation>
    </message>
    <message>
        <source>Searching for host files...</source>
        <translation>Serverdateien werden gesucht...</translation>
    </message>
    <message>
        <source>Transfering %1 x %2...</source>
        <translation>Übertragen %1 x %2...</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Öffnen von %1...</translation>
    </message>
    <message>
        <source>Removing %1...</source>
        <translation>Entfernen von %1...</translation>
    </message>
    <message>
        <source>Renaming %1 to %2...</source>
        <translation>Umbenennen von %1 in %2...</translation>
    </message>
    <message>
        <source>Creating new host directory %1...</source>
        <translation>Neuer Serverordner %1 wird angelegt...</translation>
    </message>
    <message>
        <source>%1:%2 - Timeout at %3:00 (m)</source>
        <translation>%1:%2 - Zeitlimit bei %3:00 (min)</translation>
    </message>
    <message>
        <source>Transfer time has reached the timeout limit of &apos;%1&apos; minutes.  The file remains currently in transit.<byte value="xd"/>
<byte value="xd"/>
Cancel transfer now?</source>
        <translation>Die Übertragung hat das Zeitlimit von &apos;%1&apos; Minuten erreicht.  Die Datei wird noch übertragen.<byte value="xd"/>
<byte value="xd"/>
Übertragung jetzt abbrechen?</translation>
    </message>
    <message>
        <source>, not protected</source>
        <translation>, nicht geschützt</translation>
    </message>
    <message>
        <source>Searching for host files in %1...</source>
        <translation>Serverdateien in %1 werden gesucht...</translation>
    </message>
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <source>Send Files</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Exit Ostrel now?</source>
        <translation>Ostrel jetzt beenden?</translation>
    </message>
    <message>
        <source>Ostrel - [Connecting] - </source>
        <translation>Ostrel - [Verbinden] - </translation>
    </message>
    <message>
        <source>Host Computer</source>
        <translation>Servercomputer</translation>
    </message>
    <message>
        <source>Ostrel - [Connected] - </source>
        <translation>Ostrel - [Verbunden] - </translation>
    </message>
    <message>
        <source>Ostrel - [Disconnected]</source>
        <translation>Ostrel - [Getrennt]</translation>
    </message>
    <message>
        <source>Get Files</source>
        <translation>Holen</translation>
    </message>
    <message>
        <source>Connected, %1</source>
        <translation>Verbunden, %1</translation>
    </message>
    <message>
        <source>Ostrel - [%1] - </source>
        <translation>Ostrel - [%1] - </translation>
    </message>
</context>
<context>
    <name>CRenameDlg</name>
    <message>
        <source>Ostrel - Rename File</source>
        <translation>Ostrel - Datei umbenennen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Old Name:</source>
        <translation>Alter Name:</translation>
    </message>
    <message>
        <source>New Name:</source>
        <translation>Neuer Name:</translation>
    </message>
</context>
<context>
    <name>CSessionEditorDlg</name>
    <message>
        <source>Ostrel - Session Editor</source>
        <translation>Ostrel - Sitzungseditor</translation>
    </message>
    <message>
        <source>Download limit of the whole run, 0 for none</source>
        <translation>Grenze für das Herunterladen im ganzen Lauf, 0 für keine</translation>
    </message>
    <message>
        <source>Upload limit of the whole run, 0 for none</source>
        <translation>Grenze für das Hochladen im ganzen Lauf, 0 für keine</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Known FTP Servers Listed</source>
        <translation>Bekannte FTP-Server</translation>
    </message>
    <message>
        <source>Maximum Transfer Timeout.</source>
        <translation>Höchste Übertragungsdauer.</translation>
    </message>
    <message>
        <source>Maximum FTP Worker Limit</source>
        <translation>Höchstzahl der FTP-Arbeiter</translation>
    </message>
    <message>
        <source>FTP Server Account Name</source>
        <translation>Kontoname auf dem FTP-Server</translation>
    </message>
    <message>
        <source>FTP Server Account Password</source>
        <translation>Kennwort des Kontos auf dem FTP-Server</translation>
    </message>
    <message>
        <source>Recent FTP Servers Listed</source>
        <translation>Zuletzt benutzte FTP-Server</translation>
    </message>
    <message>
        <source>Save Settings and Connect</source>
        <translation>Einstellungen speichern und verbinden</translation>
    </message>
    <message>
        <source>FTP Server:</source>
        <translation>FTP-Server:</translation>
    </message>
    <message>
        <source>(Other Servers)</source>
        <translation>(Andere Server)</translation>
    </message>
    <message>
        <source>User Name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Kennwort:</translation>
    </message>
    <message>
        <source>FTP Home Folder:</source>
        <translation>FTP-Startordner:</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Verbindungen:</translation>
    </message>
    <message>
        <source>Timeout (m):</source>
        <translation>Zeitlimit (min):</translation>
    </message>
    <message>
        <source>Download (kB/s):</source>
        <translation>Herunterladen (kB/s):</translation>
    </message>
    <message>
        <source>Upload (kB/s):</source>
        <translation>Hochladen (kB/s):</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>Fragen</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Overwrite If Different</source>
        <translation>Überschreiben, wenn verschieden</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>What a transfer does with a file that is already there, unless asked each time</source>
        <translation>Was eine Übertragung mit einer schon vorhandenen Datei tut, wenn nicht jedes Mal gefragt wird</translation>
    </message>
    <message>
        <source>If a File Exists:</source>
        <translation>Wenn eine Datei existiert:</translation>
    </message>
</context>
<context>
    <name>CTipDlg</name>
    <message>
        <source>&amp;Show Tips on StartUp</source>
        <translation>Tipps beim &amp;Start zeigen</translation>
    </message>
    <message>
        <source>&amp;Next Tip</source>
        <translation>&amp;Nächster Tipp</translation>
    </message>
    <message>
        <source>Tip of the Day</source>
        <translation>Tipp des Tages</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Did you know...</source>
        <translation>Wussten Sie schon...</translation>
    </message>
</context>
<context>
    <name>CTransferApp</name>
    <message>
        <source>The settings file could not be read:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
%2<byte value="xd"/>
<byte value="xd"/>
Ostrel uses its default settings and leaves that file as it is.</source>
        <translation>Die Einstellungsdatei konnte nicht gelesen werden:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
%2<byte value="xd"/>
<byte value="xd"/>
Ostrel verwendet seine Standardeinstellungen und lässt diese Datei unverändert.</translation>
    </message>
    <message>
        <source>Windows sockets initialization failed.</source>
        <translation>Die Netzwerkschnittstelle (Sockets) konnte nicht eingerichtet werden.</translation>
    </message>
</context>
<context>
    <name>CertificateQuestion</name>
    <message>
        <source>Trust &amp;Once</source>
        <translation>&amp;Einmal vertrauen</translation>
    </message>
    <message>
        <source>Trust &amp;Always</source>
        <translation>&amp;Immer vertrauen</translation>
    </message>
    <message>
        <source>&amp;Don&apos;t Trust</source>
        <translation>&amp;Nicht vertrauen</translation>
    </message>
</context>
<context>
    <name>CertificateTrust</name>
    <message>
        <source>The certificate of %1 has CHANGED since you chose to trust it always. The server may have a new certificate, or someone may be listening in between.<byte value="xd"/>
<byte value="xd"/>
Trusted SHA-256 fingerprint:<byte value="xd"/>
%2<byte value="xd"/>
<byte value="xd"/>
New SHA-256 fingerprint:<byte value="xd"/>
%3<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Das Zertifikat von %1 hat sich GEÄNDERT, seit Sie ihm immer zu vertrauen gewählt haben. Der Server kann ein neues Zertifikat haben, oder jemand hört dazwischen mit.<byte value="xd"/>
<byte value="xd"/>
Vertrauter SHA-256-Fingerabdruck:<byte value="xd"/>
%2<byte value="xd"/>
<byte value="xd"/>
Neuer SHA-256-Fingerabdruck:<byte value="xd"/>
%3<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>The certificate of %1 is not vouched for by this system.<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Für das Zertifikat von %1 bürgt dieses System nicht.<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Server:  %1<byte value="xd"/>
Subject:  %2<byte value="xd"/>
Issuer:  %3<byte value="xd"/>
Valid from:  %4<byte value="xd"/>
Valid until:  %5<byte value="xd"/>
SHA-256 fingerprint:<byte value="xd"/>
%6<byte value="xd"/>
<byte value="xd"/>
Trust this certificate? Nothing, the password neither, is sent to the server before you do.</source>
        <translation>Server:  %1<byte value="xd"/>
Inhaber:  %2<byte value="xd"/>
Aussteller:  %3<byte value="xd"/>
Gültig ab:  %4<byte value="xd"/>
Gültig bis:  %5<byte value="xd"/>
SHA-256-Fingerabdruck:<byte value="xd"/>
%6<byte value="xd"/>
<byte value="xd"/>
Diesem Zertifikat vertrauen? Bevor Sie es tun, wird nichts an den Server gesendet, auch nicht das Kennwort.</translation>
    </message>
</context>
<context>
    <name>ClientTree</name>
    <message>
        <source>Loading client drive list...</source>
        <translation>Lokale Laufwerksliste wird geladen...</translation>
    </message>
    <message>
        <source>Searching for client files...</source>
        <translation>Lokale Dateien werden gesucht...</translation>
    </message>
    <message>
        <source>Queuing client files...</source>
        <translation>Lokale Dateien kommen in die Warteschlange...</translation>
    </message>
    <message>
        <source>My Computer</source>
        <translation>Arbeitsplatz</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1: no such file; give an ftp://, ftps://, ftpes:// or sftp:// address or a session file (.xfr).</source>
        <translation>%1: keine solche Datei; geben Sie eine ftp://-, ftps://-, ftpes://- oder sftp://-Adresse oder eine Sitzungsdatei (.xfr) an.</translation>
    </message>
    <message>
        <source>%1: cannot be opened as a session file.</source>
        <translation>%1: lässt sich nicht als Sitzungsdatei öffnen.</translation>
    </message>
    <message>
        <source>unknown option %1; see ostrel --help.</source>
        <translation>unbekannte Option %1; siehe ostrel --help.</translation>
    </message>
    <message>
        <source>give one address or one session file, not %1 arguments.</source>
        <translation>geben Sie eine Adresse oder eine Sitzungsdatei an, nicht %1 Argumente.</translation>
    </message>
    <message>
        <source>Usage: ostrel [URL | FILE.xfr]
       ostrel --help | --version

Ostrel is an FTP client: the computer&apos;s folders and the server&apos;s side by side.

  URL       ftp://, ftps://, ftpes:// or sftp:// [user[:password]@]host[:port][/path]
            connects to that server and opens the folder of the path;
            a password given here is used for this run only
  FILE.xfr  opens that session file

  -h, --help     shows this help
  -v, --version  shows Ostrel&apos;s version

An argument Ostrel cannot use ends it with exit status 2.
More in the manual page: man ostrel
</source>
        <translation>Aufruf: ostrel [URL | DATEI.xfr]
        ostrel --help | --version

Ostrel ist ein FTP-Client: die Ordner des Computers und die des Servers nebeneinander.

  URL        ftp://, ftps://, ftpes:// oder sftp:// [benutzer[:kennwort]@]server[:port][/pfad]
             verbindet mit diesem Server und öffnet den Ordner des Pfades;
             ein hier angegebenes Kennwort gilt nur für diesen Lauf
  DATEI.xfr  öffnet diese Sitzungsdatei

  -h, --help     zeigt diese Hilfe
  -v, --version  zeigt die Version von Ostrel

Ein Argument, das Ostrel nicht verwenden kann, beendet es mit dem Status 2.
Mehr in der Handbuchseite: man ostrel
</translation>
    </message>
</context>
<context>
    <name>ExistingTargetQuestion</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>size not known</source>
        <translation>Größe unbekannt</translation>
    </message>
    <message>
        <source>time not known</source>
        <translation>Zeit unbekannt</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Overwrite If Different</source>
        <translation>Überschreiben, wenn verschieden</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Apply to every file in this run</source>
        <translation>Für jede Datei dieses Laufs übernehmen</translation>
    </message>
    <message>
        <source>The local file<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
already exists.<byte value="xd"/>
<byte value="xd"/>
There: %2<byte value="xd"/>
New: %3<byte value="xd"/>
<byte value="xd"/>
What should be done with it?</source>
        <translation>Die lokale Datei<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
gibt es schon.<byte value="xd"/>
<byte value="xd"/>
Dort: %2<byte value="xd"/>
Neu: %3<byte value="xd"/>
<byte value="xd"/>
Was soll mit ihr geschehen?</translation>
    </message>
    <message>
        <source>The host file<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
already exists.<byte value="xd"/>
<byte value="xd"/>
There: %2<byte value="xd"/>
New: %3<byte value="xd"/>
<byte value="xd"/>
What should be done with it?</source>
        <translation>Die Serverdatei<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
gibt es schon.<byte value="xd"/>
<byte value="xd"/>
Dort: %2<byte value="xd"/>
Neu: %3<byte value="xd"/>
<byte value="xd"/>
Was soll mit ihr geschehen?</translation>
    </message>
</context>
<context>
    <name>FileTransfer</name>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>Cannot create the local folder %1: %2</source>
        <translation>Der lokale Ordner %1 lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>The target already was the whole file; nothing was moved.</source>
        <translation>Das Ziel war schon die ganze Datei; nichts wurde übertragen.</translation>
    </message>
    <message>
        <source>No free name beside %1.</source>
        <translation>Kein freier Name neben %1.</translation>
    </message>
    <message>
        <source>Written as %1.</source>
        <translation>Geschrieben als %1.</translation>
    </message>
</context>
<context>
    <name>FolderQueueing</name>
    <message>
        <source>Queuing client folders...</source>
        <translation>Lokale Ordner kommen in die Warteschlange...</translation>
    </message>
    <message>
        <source>Queuing host folders...</source>
        <translation>Serverordner kommen in die Warteschlange...</translation>
    </message>
    <message>
        <source>link to a folder (not followed)</source>
        <translation>Verknüpfung auf einen Ordner (nicht verfolgt)</translation>
    </message>
    <message>
        <source>links to folders (not followed)</source>
        <translation>Verknüpfungen auf Ordner (nicht verfolgt)</translation>
    </message>
    <message>
        <source>name that cannot be used on the other side</source>
        <translation>Name, der auf der anderen Seite nicht verwendbar ist</translation>
    </message>
    <message>
        <source>names that cannot be used on the other side</source>
        <translation>Namen, die auf der anderen Seite nicht verwendbar sind</translation>
    </message>
    <message>
        <source>special file (a pipe, socket, device or broken link)</source>
        <translation>Sonderdatei (Pipe, Socket, Gerät oder kaputte Verknüpfung)</translation>
    </message>
    <message>
        <source>special files (pipes, sockets, devices or broken links)</source>
        <translation>Sonderdateien (Pipes, Sockets, Geräte oder kaputte Verknüpfungen)</translation>
    </message>
    <message>
        <source>folder that could not be read</source>
        <translation>Ordner, der nicht gelesen werden konnte</translation>
    </message>
    <message>
        <source>folders that could not be read</source>
        <translation>Ordner, die nicht gelesen werden konnten</translation>
    </message>
    <message>
        <source>These were not queued:</source>
        <translation>Diese kamen nicht in die Warteschlange:</translation>
    </message>
    <message>
        <source>The folder holds more than %1 entries; queuing stopped there.</source>
        <translation>Der Ordner enthält mehr als %1 Einträge; das Einreihen endete dort.</translation>
    </message>
</context>
<context>
    <name>FtpConnection</name>
    <message>
        <source>The name contains a line break or NUL character and was not sent.</source>
        <translation>Der Name enthält einen Zeilenumbruch oder ein NUL-Zeichen und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>A host file is still open for reading.</source>
        <translation>Eine Serverdatei ist noch zum Lesen geöffnet.</translation>
    </message>
    <message>
        <source>The operation was cancelled.</source>
        <translation>Der Vorgang wurde abgebrochen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server Ostrel can connect to: use host, host:port, [IPv6 address]:port, ftp://host:port, ftpes://host:port or ftps://host:port.</source>
        <translation>„%1“ ist kein Server, mit dem Ostrel sich verbinden kann: verwenden Sie server, server:port, [IPv6-Adresse]:port, ftp://server:port, ftpes://server:port oder ftps://server:port.</translation>
    </message>
    <message>
        <source>The user name or password contains a line break or NUL character and was not sent.</source>
        <translation>Benutzername oder Kennwort enthält einen Zeilenumbruch oder ein NUL-Zeichen und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate was not trusted, so the login was not sent.</source>
        <translation>Dem Zertifikat des Servers wurde nicht vertraut, daher wurde die Anmeldung nicht gesendet.</translation>
    </message>
    <message>
        <source>The server named a login folder with control characters; the connection was closed.</source>
        <translation>Der Server nannte einen Anmeldeordner mit Steuerzeichen; die Verbindung wurde geschlossen.</translation>
    </message>
    <message>
        <source>The server announced %1 bytes for %2 but sent %3; the download was not kept.</source>
        <translation>Der Server kündigte %1 Bytes für %2 an, sandte aber %3; der Download wurde nicht behalten.</translation>
    </message>
    <message>
        <source>the login folder</source>
        <translation>den Anmeldeordner</translation>
    </message>
    <message>
        <source>The listing of %1 has more than %2 entries; it was stopped.</source>
        <translation>Die Auflistung von %1 hat mehr als %2 Einträge; sie wurde angehalten.</translation>
    </message>
    <message>
        <source>The listing of %1 is larger than %2 MiB; it was stopped.</source>
        <translation>Die Auflistung von %1 ist größer als %2 MiB; sie wurde angehalten.</translation>
    </message>
    <message>
        <source>The host file %1 has %2 bytes after the upload, the local file %3.</source>
        <translation>Die Serverdatei %1 hat nach dem Upload %2 Bytes, die lokale Datei %3.</translation>
    </message>
    <message>
        <source>The protected data connection for %1 ended after %2 bytes without TLS&apos;s closing notice, and the server announced no size: the file may be cut short, so the download was not kept.</source>
        <translation>Die geschützte Datenverbindung für %1 endete nach %2 Bytes ohne die Schlussmeldung von TLS, und der Server nannte keine Größe: Die Datei kann gekürzt sein, daher wurde der Download nicht behalten.</translation>
    </message>
    <message>
        <source>The server cannot resume a download (REST refused); the file was fetched from the start.</source>
        <translation>Der Server kann ein Herunterladen nicht fortsetzen (REST abgelehnt); die Datei wurde von Anfang an geholt.</translation>
    </message>
    <message>
        <source>The server cannot resume an upload (APPE refused); the file was sent from the start.</source>
        <translation>Der Server kann ein Hochladen nicht fortsetzen (APPE abgelehnt); die Datei wurde von Anfang an gesendet.</translation>
    </message>
</context>
<context>
    <name>FtpStreamTextReader</name>
    <message>
        <source>The connection was closed.</source>
        <translation>Die Verbindung wurde geschlossen.</translation>
    </message>
</context>
<context>
    <name>FtpTls</name>
    <message>
        <source>It is self-signed: no authority this system trusts vouches for it.</source>
        <translation>Es ist selbst signiert: Keine Stelle, der dieses System vertraut, bürgt dafür.</translation>
    </message>
    <message>
        <source>Its issuer is not an authority this system trusts.</source>
        <translation>Sein Aussteller ist keine Stelle, der dieses System vertraut.</translation>
    </message>
    <message>
        <source>It does not check out: %1.</source>
        <translation>Es besteht die Prüfung nicht: %1.</translation>
    </message>
    <message>
        <source>It is not the certificate that was trusted.</source>
        <translation>Es ist nicht das Zertifikat, dem vertraut wurde.</translation>
    </message>
    <message>
        <source>It expired on %1.</source>
        <translation>Es ist am %1 abgelaufen.</translation>
    </message>
    <message>
        <source>It is not valid before %1.</source>
        <translation>Es ist nicht vor %1 gültig.</translation>
    </message>
    <message>
        <source>It was issued for another name than %1.</source>
        <translation>Es wurde für einen anderen Namen als %1 ausgestellt.</translation>
    </message>
</context>
<context>
    <name>FtpTransport</name>
    <message>
        <source>The operation was cancelled.</source>
        <translation>Der Vorgang wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The transfer made no progress for %1 seconds and was stopped.</source>
        <translation>Die Übertragung kam %1 Sekunden lang nicht voran und wurde angehalten.</translation>
    </message>
    <message>
        <source>The server does not offer TLS, which the server name (ftpes://) asks for; the login was not sent.</source>
        <translation>Der Server bietet kein TLS an, das der Servername (ftpes://) verlangt; die Anmeldung wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The server accepted TLS for the login, which went out protected, but refused it for file data (PROT P); nothing was transferred.</source>
        <translation>Der Server nahm TLS für die Anmeldung an, die geschützt gesendet wurde, lehnte es aber für Dateidaten ab (PROT P); es wurde nichts übertragen.</translation>
    </message>
</context>
<context>
    <name>FtpWorker</name>
    <message>
        <source>Canceled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>The login failed</source>
        <translation>Die Anmeldung ist fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>FtpWorkerContext</name>
    <message>
        <source>Status Update:<byte value="xd"/>
<byte value="xd"/>
Code:  %1<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Statusmeldung:<byte value="xd"/>
<byte value="xd"/>
Code:  %1<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Connection failed without returning an error code.<byte value="xd"/>
<byte value="xd"/>
FTP Connection object is NULL.</source>
        <translation>Die Verbindung ist ohne Fehlercode fehlgeschlagen.<byte value="xd"/>
<byte value="xd"/>
Das FTP-Verbindungsobjekt ist NULL.</translation>
    </message>
</context>
<context>
    <name>HelpCommands</name>
    <message>
        <source>The user guide could not be found.<byte value="xd"/>
<byte value="xd"/>
Ostrel looked for it in:<byte value="xd"/>
%1</source>
        <translation>Das Benutzerhandbuch wurde nicht gefunden.<byte value="xd"/>
<byte value="xd"/>
Ostrel hat es hier gesucht:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The user guide could not be opened: no program to show web pages was found.<byte value="xd"/>
<byte value="xd"/>
The guide is %1</source>
        <translation>Das Benutzerhandbuch konnte nicht geöffnet werden: Es wurde kein Programm zum Anzeigen von Webseiten gefunden.<byte value="xd"/>
<byte value="xd"/>
Das Handbuch ist %1</translation>
    </message>
</context>
<context>
    <name>HostConnection</name>
    <message>
        <source>This connection cannot resume; the file was moved whole.</source>
        <translation>Diese Verbindung kann nicht fortsetzen; die Datei wurde ganz übertragen.</translation>
    </message>
</context>
<context>
    <name>HostConnectionFactory</name>
    <message>
        <source>plain FTP</source>
        <translation>einfaches FTP</translation>
    </message>
</context>
<context>
    <name>HostKeyTrust</name>
    <message>
        <source>WARNING: the host key of %1 has CHANGED. Someone may be intercepting the connection, or the server was given a new key.<byte value="xd"/>
<byte value="xd"/>
Key you trusted:  %2 %3<byte value="xd"/>
Key the server shows now:  %2 %4<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>WARNUNG: Der Hostschlüssel von %1 hat sich GEÄNDERT. Jemand könnte die Verbindung abfangen, oder der Server hat einen neuen Schlüssel bekommen.<byte value="xd"/>
<byte value="xd"/>
Schlüssel, dem Sie vertraut haben:  %2 %3<byte value="xd"/>
Schlüssel, den der Server jetzt zeigt:  %2 %4<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>The host key of %1 is not known.<byte value="xd"/>
<byte value="xd"/>
Key type:  %2<byte value="xd"/>
Fingerprint:  %3<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Der Hostschlüssel von %1 ist nicht bekannt.<byte value="xd"/>
<byte value="xd"/>
Schlüsseltyp:  %2<byte value="xd"/>
Fingerabdruck:  %3<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Trust this key? Nothing, the password neither, is sent to the server before you do.</source>
        <translation>Diesem Schlüssel vertrauen? Bevor Sie es tun, wird nichts an den Server gesendet, auch nicht das Kennwort.</translation>
    </message>
    <message>
        <source>The host key could not be saved in %1:<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Der Hostschlüssel konnte nicht in %1 gespeichert werden:<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>HostNames</name>
    <message>
        <source>&quot;%1&quot; is not an absolute local folder; nothing was written.</source>
        <translation>„%1“ ist kein absoluter lokaler Ordner; es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The host name &quot;%1&quot; does not name a file inside %2; nothing was written.</source>
        <translation>Der Servername „%1“ benennt keine Datei innerhalb von %2; es wurde nichts geschrieben.</translation>
    </message>
</context>
<context>
    <name>HostSearch</name>
    <message>
        <source>The folder %1 could not be listed: %2</source>
        <translation>Der Ordner %1 konnte nicht aufgelistet werden: %2</translation>
    </message>
</context>
<context>
    <name>HostTree</name>
    <message>
        <source>Searching for host files...</source>
        <translation>Serverdateien werden gesucht...</translation>
    </message>
    <message>
        <source>Selecting host files...</source>
        <translation>Serverdateien werden ausgewählt...</translation>
    </message>
    <message>
        <source>Deleting host files...</source>
        <translation>Serverdateien werden gelöscht...</translation>
    </message>
    <message>
        <source>Delete selected host file(s)?</source>
        <translation>Ausgewählte Serverdatei(en) löschen?</translation>
    </message>
    <message>
        <source>Opening host files...</source>
        <translation>Serverdateien werden geöffnet...</translation>
    </message>
    <message>
        <source>Renaming host files...</source>
        <translation>Serverdateien werden umbenannt...</translation>
    </message>
</context>
<context>
    <name>LocalFileCommands</name>
    <message>
        <source>Deleting client files...</source>
        <translation>Lokale Dateien werden gelöscht...</translation>
    </message>
    <message>
        <source>Delete selected client file(s)?</source>
        <translation>Ausgewählte lokale Datei(en) löschen?</translation>
    </message>
    <message>
        <source>Opening client files...</source>
        <translation>Lokale Dateien werden geöffnet...</translation>
    </message>
    <message>
        <source>Open This File with the Default Local Appliation?</source>
        <translation>Diese Datei mit der lokalen Standardanwendung öffnen?</translation>
    </message>
    <message>
        <source>Renaming client files...</source>
        <translation>Lokale Dateien werden umbenannt...</translation>
    </message>
</context>
<context>
    <name>LocalTargetFile</name>
    <message>
        <source>is %1, not a regular file</source>
        <translation>ist %1, keine reguläre Datei</translation>
    </message>
    <message>
        <source> (its folder allows no temporary file, so it was written in place, not as a whole: the file may now be incomplete)</source>
        <translation> (ihr Ordner erlaubt keine temporäre Datei, daher wurde sie an Ort und Stelle geschrieben, nicht als Ganzes: die Datei kann jetzt unvollständig sein)</translation>
    </message>
    <message>
        <source>not writing through dangling link</source>
        <translation>über einen ins Leere zeigenden Link wird nicht geschrieben</translation>
    </message>
</context>
<context>
    <name>LogPane</name>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy the selected lines, or the whole log</source>
        <translation>Die ausgewählten Zeilen kopieren, oder das ganze Protokoll</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Speichern...</translation>
    </message>
    <message>
        <source>Save the log to a file</source>
        <translation>Das Protokoll in einer Datei speichern</translation>
    </message>
    <message>
        <source>Save Log</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Log Files (*.log);;All Files (*)</source>
        <translation>Protokolldateien (*.log);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>MainControls</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Saved Session File</source>
        <translation>Gespeicherte Sitzungsdatei öffnen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close Current Session File</source>
        <translation>Aktuelle Sitzungsdatei schließen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Create a New Session</source>
        <translation>Eine neue Sitzung anlegen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit FTP Session Settings</source>
        <translation>Einstellungen der FTP-Sitzung bearbeiten</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save Session to File</source>
        <translation>Sitzung in Datei speichern</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Connect FTP Session</source>
        <translation>FTP-Sitzung verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Disconnect FTP Session</source>
        <translation>FTP-Sitzung trennen</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Holen</translation>
    </message>
    <message>
        <source>Transfer to Local System (Get)</source>
        <translation>Zum lokalen System übertragen (Holen)</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Transfer to Remote System (Put)</source>
        <translation>Zum entfernten System übertragen (Senden)</translation>
    </message>
    <message>
        <source>Open Local File</source>
        <translation>Lokale Datei öffnen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Rename Local File</source>
        <translation>Lokale Datei umbenennen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete Local File</source>
        <translation>Lokale Datei löschen</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>W</translation>
    </message>
    <message>
        <source>Add Selected Local Items to Queue</source>
        <translation>Ausgewählte lokale Einträge in die Warteschlange</translation>
    </message>
    <message>
        <source>Transfer Queue</source>
        <translation>Warteschlange übertragen</translation>
    </message>
    <message>
        <source>Open Remote File</source>
        <translation>Entfernte Datei öffnen</translation>
    </message>
    <message>
        <source>Rename Remote File</source>
        <translation>Entfernte Datei umbenennen</translation>
    </message>
    <message>
        <source>Delete Remote File</source>
        <translation>Entfernte Datei löschen</translation>
    </message>
    <message>
        <source>Transfer</source>
        <translation>Übertragen</translation>
    </message>
    <message>
        <source>Transfer All Queued Items So Marked</source>
        <translation>Alle so markierten Einträge der Warteschlange übertragen</translation>
    </message>
    <message>
        <source>Cancel Transfer</source>
        <translation>Übertragung abbrechen</translation>
    </message>
    <message>
        <source>Cancel Transfer of Queued Items</source>
        <translation>Übertragung der Einträge der Warteschlange abbrechen</translation>
    </message>
    <message>
        <source>Select All Queued Items</source>
        <translation>Alle Einträge der Warteschlange auswählen</translation>
    </message>
    <message>
        <source>Clear All Contents From Queue</source>
        <translation>Den ganzen Inhalt der Warteschlange entfernen</translation>
    </message>
    <message>
        <source>Session:</source>
        <translation>Sitzung:</translation>
    </message>
    <message>
        <source>Saved Session Selector</source>
        <translation>Auswahl gespeicherter Sitzungen</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Lokal</translation>
    </message>
    <message>
        <source>Local File System Tree</source>
        <translation>Baum des lokalen Dateisystems</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Remote File System Tree</source>
        <translation>Baum des entfernten Dateisystems</translation>
    </message>
    <message>
        <source>Send Files</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Queued Items</source>
        <translation>Einträge der Warteschlange</translation>
    </message>
    <message>
        <source>Progress Indicator</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>Add Selected Remote Items to Queue</source>
        <translation>Ausgewählte entfernte Einträge in die Warteschlange</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>&amp;Shift</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>An den &amp;Anfang</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Bottom</source>
        <translation>An das &amp;Ende</translation>
    </message>
    <message>
        <source>&amp;Toggle Select</source>
        <translation>Auswahl &amp;umschalten</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>Umbe&amp;nennen</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>Umbe&amp;nennen...</translation>
    </message>
    <message>
        <source>&amp;New Directory...</source>
        <translation>Neuer &amp;Ordner...</translation>
    </message>
    <message>
        <source>Tr&amp;ansfer</source>
        <translation>Ü&amp;bertragen</translation>
    </message>
    <message>
        <source>&amp;Queue</source>
        <translation>&amp;Warteschlange</translation>
    </message>
    <message>
        <source>Re&amp;fresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Transfer</source>
        <translation>Über&amp;tragen</translation>
    </message>
    <message>
        <source>Ca&amp;ncel Transfer</source>
        <translation>Übertragung &amp;abbrechen</translation>
    </message>
    <message>
        <source>&amp;Reset Status</source>
        <translation>Status &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>Lee&amp;ren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alle aus&amp;wählen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Session</source>
        <translation>&amp;Sitzung</translation>
    </message>
    <message>
        <source>Connec&amp;t...</source>
        <translation>&amp;Verbinden...</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Client</source>
        <translation>&amp;Lokal</translation>
    </message>
    <message>
        <source>H&amp;ost</source>
        <translation>Ser&amp;ver</translation>
    </message>
    <message>
        <source>Lo&amp;g</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Topics...</source>
        <translation>&amp;Themen...</translation>
    </message>
    <message>
        <source>&amp;Finder...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>&amp;Index...</source>
        <translation>&amp;Index...</translation>
    </message>
    <message>
        <source>Internet &amp;Support...</source>
        <translation>&amp;Unterstützung im Internet...</translation>
    </message>
    <message>
        <source>&amp;About Ostrel...</source>
        <translation>Ü&amp;ber Ostrel...</translation>
    </message>
</context>
<context>
    <name>MessageTexts</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>%1 file operation failed.<byte value="xd"/>
<byte value="xd"/>
Code:  %2<byte value="xd"/>
<byte value="xd"/>
%3</source>
        <translation>Dateivorgang „%1“ fehlgeschlagen.<byte value="xd"/>
<byte value="xd"/>
Code:  %2<byte value="xd"/>
<byte value="xd"/>
%3</translation>
    </message>
    <message>
        <source>%1 file operation failed.<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Dateivorgang „%1“ fehlgeschlagen.<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>OstrelArt</name>
    <message>
        <source>FTP client</source>
        <translation>FTP-Client</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Two trees, one queue, many connections.</source>
        <translation>Zwei Bäume, eine Warteschlange, viele Verbindungen.</translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>Files %1 of %2, %3 of %4, %5</source>
        <translation>Dateien %1 von %2, %3 von %4, %5</translation>
    </message>
</context>
<context>
    <name>QueueCommands</name>
    <message>
        <source>Remove all items from the Ostrel transaction queue?</source>
        <translation>Alle Einträge aus der Warteschlange von Ostrel entfernen?</translation>
    </message>
    <message>
        <source>Delete all selected items from the Ostrel transaction queue?</source>
        <translation>Alle ausgewählten Einträge aus der Warteschlange von Ostrel löschen?</translation>
    </message>
</context>
<context>
    <name>QueueModel</name>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Client File Name</source>
        <translation>Lokaler Dateiname</translation>
    </message>
    <message>
        <source>Host File Name</source>
        <translation>Dateiname auf dem Server</translation>
    </message>
</context>
<context>
    <name>QueueRecovery</name>
    <message>
        <source>Ostrel did not close properly last time, and its queue still had work to do:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Bring the queue back?</source>
        <translation>Ostrel wurde beim letzten Mal nicht ordentlich beendet, und seine Warteschlange hatte noch zu tun:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Die Warteschlange zurückholen?</translation>
    </message>
</context>
<context>
    <name>QueueRunner</name>
    <message>
        <source>The local file name is not a full path</source>
        <translation>Der lokale Dateiname ist kein vollständiger Pfad</translation>
    </message>
    <message>
        <source>The host file name is empty</source>
        <translation>Der Dateiname auf dem Server ist leer</translation>
    </message>
    <message>
        <source>The old or the new name is empty</source>
        <translation>Der alte oder der neue Name ist leer</translation>
    </message>
    <message>
        <source>The host folder name is empty</source>
        <translation>Der Ordnername auf dem Server ist leer</translation>
    </message>
    <message>
        <source>Open File (%1) with the Default Local Appliation?</source>
        <translation>Datei (%1) mit der lokalen Standardanwendung öffnen?</translation>
    </message>
    <message>
        <source>No private folder for the copy</source>
        <translation>Kein privater Ordner für die Kopie</translation>
    </message>
    <message>
        <source>The operation could not be started</source>
        <translation>Der Vorgang konnte nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>SecretServiceKeyring</name>
    <message>
        <source>Ostrel password for %1 on %2</source>
        <translation>Ostrel-Kennwort für %1 auf %2</translation>
    </message>
</context>
<context>
    <name>SessionCommands</name>
    <message>
        <source>Ostrel Session Files (*.xfr *.XFR)</source>
        <translation>Ostrel-Sitzungsdateien (*.xfr *.XFR)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>New Ostrel Session.xfr</source>
        <translation>Neue Ostrel-Sitzung.xfr</translation>
    </message>
    <message>
        <source>Save session?</source>
        <translation>Sitzung speichern?</translation>
    </message>
    <message>
        <source>Saving Session to File...</source>
        <translation>Sitzung wird in Datei gespeichert...</translation>
    </message>
    <message>
        <source>Opening Session File...</source>
        <translation>Sitzungsdatei wird geöffnet...</translation>
    </message>
    <message>
        <source>ERROR:  Could not open Ostrel session file [%1]</source>
        <translation>FEHLER:  Ostrel-Sitzungsdatei [%1] konnte nicht geöffnet werden</translation>
    </message>
</context>
<context>
    <name>SessionEditorRules</name>
    <message>
        <source>Please enter an integer.</source>
        <translation>Bitte geben Sie eine ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.</translation>
    </message>
    <message>
        <source>A server name (for example, %1) or IP address is required.</source>
        <translation>Ein Servername (zum Beispiel %1) oder eine IP-Adresse ist nötig.</translation>
    </message>
    <message>
        <source>The server name must not contain a user name and password. Please enter them in the User Name and Password fields.</source>
        <translation>Der Servername darf keinen Benutzernamen und kein Kennwort enthalten. Bitte geben Sie diese in den Feldern Benutzername und Kennwort ein.</translation>
    </message>
</context>
<context>
    <name>SessionFile</name>
    <message>
        <source>The file is larger than %1 bytes</source>
        <translation>Die Datei ist größer als %1 Bytes</translation>
    </message>
    <message>
        <source>Line %1 is longer than %2 bytes</source>
        <translation>Zeile %1 ist länger als %2 Bytes</translation>
    </message>
    <message>
        <source>Line %1 grows longer than %2 characters when its placeholders are filled in</source>
        <translation>Zeile %1 wird länger als %2 Zeichen, wenn ihre Platzhalter ausgefüllt werden</translation>
    </message>
    <message>
        <source>%1 queue row(s) were not saved: a session file cannot carry names that hold &quot;|&quot; or a line break, nor local names with &quot;.&quot;, &quot;..&quot; or &quot;//&quot;.</source>
        <translation>%1 Zeile(n) der Warteschlange wurden nicht gespeichert: Eine Sitzungsdatei kann keine Namen mit „|“ oder einem Zeilenumbruch tragen, auch keine lokalen Namen mit „.“, „..“ oder „//“.</translation>
    </message>
    <message>
        <source>%1 setting(s) were not saved (%2): their values hold &quot;|&quot; or a line break, which a session file cannot carry.</source>
        <translation>%1 Einstellung(en) wurden nicht gespeichert (%2): Ihre Werte enthalten „|“ oder einen Zeilenumbruch, was eine Sitzungsdatei nicht tragen kann.</translation>
    </message>
    <message>
        <source>%1 queue row(s) were not read: their local names are not plain paths (they hold &quot;.&quot;, &quot;..&quot; or &quot;//&quot;).</source>
        <translation>%1 Zeile(n) der Warteschlange wurden nicht gelesen: Ihre lokalen Namen sind keine einfachen Pfade (sie enthalten „.“, „..“ oder „//“).</translation>
    </message>
</context>
<context>
    <name>SftpConnection</name>
    <message>
        <source>The name contains a line break or NUL character and was not sent.</source>
        <translation>Der Name enthält einen Zeilenumbruch oder ein NUL-Zeichen und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>A host file is still open for reading.</source>
        <translation>Eine Serverdatei ist noch zum Lesen geöffnet.</translation>
    </message>
    <message>
        <source>The operation was cancelled.</source>
        <translation>Der Vorgang wurde abgebrochen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server Ostrel can connect to: use sftp://host or sftp://host:port.</source>
        <translation>„%1“ ist kein Server, mit dem Ostrel sich verbinden kann: verwenden Sie sftp://server oder sftp://server:port.</translation>
    </message>
    <message>
        <source>An SFTP login needs a user name without line breaks or NUL characters; nothing was sent.</source>
        <translation>Eine SFTP-Anmeldung braucht einen Benutzernamen ohne Zeilenumbrüche oder NUL-Zeichen; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The server named no login folder</source>
        <translation>Der Server nannte keinen Anmeldeordner</translation>
    </message>
    <message>
        <source>The server named a login folder with control characters; the connection was closed.</source>
        <translation>Der Server nannte einen Anmeldeordner mit Steuerzeichen; die Verbindung wurde geschlossen.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 ist ein Ordner.</translation>
    </message>
    <message>
        <source>%1 had %2 bytes when the download began but ended after %3; the download was not kept.</source>
        <translation>%1 hatte %2 Bytes, als der Download begann, endete aber nach %3; der Download wurde nicht behalten.</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot finish %1</source>
        <translation>%1 kann nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>%1 kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Cannot remove the folder %1</source>
        <translation>Der Ordner %1 kann nicht entfernt werden</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot rename %1</source>
        <translation>%1 kann nicht umbenannt werden</translation>
    </message>
    <message>
        <source>the login folder</source>
        <translation>den Anmeldeordner</translation>
    </message>
    <message>
        <source>Cannot list %1</source>
        <translation>%1 kann nicht aufgelistet werden</translation>
    </message>
    <message>
        <source>The listing of %1 has more than %2 entries; it was stopped.</source>
        <translation>Die Auflistung von %1 hat mehr als %2 Einträge; sie wurde angehalten.</translation>
    </message>
    <message>
        <source>The listing of %1 is larger than %2 MiB; it was stopped.</source>
        <translation>Die Auflistung von %1 ist größer als %2 MiB; sie wurde angehalten.</translation>
    </message>
    <message>
        <source>Trying again (%1 of %2)</source>
        <translation>Neuer Versuch (%1 von %2)</translation>
    </message>
    <message>
        <source>The host file is not larger than what had arrived; it was fetched from the start.</source>
        <translation>Die Serverdatei ist nicht größer als das bereits Angekommene; sie wurde von vorn geholt.</translation>
    </message>
    <message>
        <source>The host file is larger than the local one; the file was sent from the start.</source>
        <translation>Die Serverdatei ist größer als die lokale; die Datei wurde von vorn gesendet.</translation>
    </message>
    <message>
        <source>The host file %1 has %2 bytes after the upload, the local file %3.</source>
        <translation>Die Serverdatei %1 hat nach dem Upload %2 Bytes, die lokale Datei %3.</translation>
    </message>
</context>
<context>
    <name>SftpSession</name>
    <message>
        <source>End of file.</source>
        <translation>Dateiende.</translation>
    </message>
    <message>
        <source>No such file or directory.</source>
        <translation>Datei oder Ordner nicht vorhanden.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Zugriff verweigert.</translation>
    </message>
    <message>
        <source>The server could not do it.</source>
        <translation>Der Server konnte es nicht ausführen.</translation>
    </message>
    <message>
        <source>The server did not understand the request.</source>
        <translation>Der Server hat die Anfrage nicht verstanden.</translation>
    </message>
    <message>
        <source>The server does not support this operation.</source>
        <translation>Der Server unterstützt diesen Vorgang nicht.</translation>
    </message>
    <message>
        <source>The file already exists.</source>
        <translation>Die Datei ist schon vorhanden.</translation>
    </message>
    <message>
        <source>The server&apos;s disk is write-protected.</source>
        <translation>Die Platte des Servers ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The server refused it.</source>
        <translation>Der Server hat es abgelehnt.</translation>
    </message>
    <message>
        <source>The operation was cancelled.</source>
        <translation>Der Vorgang wurde abgebrochen.</translation>
    </message>
    <message>
        <source>%1: the server did not answer for %2 seconds.</source>
        <translation>%1: Der Server hat %2 Sekunden lang nicht geantwortet.</translation>
    </message>
    <message>
        <source>the connection was lost</source>
        <translation>die Verbindung ging verloren</translation>
    </message>
    <message>
        <source>Cannot find the server %1: %2</source>
        <translation>Der Server %1 wurde nicht gefunden: %2</translation>
    </message>
    <message>
        <source>Cannot connect to %1 port %2: %3</source>
        <translation>Keine Verbindung zu %1 auf Port %2: %3</translation>
    </message>
    <message>
        <source>The server showed no host key</source>
        <translation>Der Server zeigte keinen Hostschlüssel</translation>
    </message>
    <message>
        <source>The server&apos;s host key is marked as revoked; the login was not sent.</source>
        <translation>Der Hostschlüssel des Servers ist als widerrufen markiert; die Anmeldung wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The server&apos;s host key was not trusted, so the login was not sent.</source>
        <translation>Dem Hostschlüssel des Servers wurde nicht vertraut, daher wurde die Anmeldung nicht gesendet.</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Kein Speicher mehr frei.</translation>
    </message>
    <message>
        <source>The SSH connection to %1 failed</source>
        <translation>Die SSH-Verbindung zu %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The login failed</source>
        <translation>Die Anmeldung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The server refused the SFTP channel</source>
        <translation>Der Server hat den SFTP-Kanal abgelehnt</translation>
    </message>
    <message>
        <source>The server refused the SFTP subsystem</source>
        <translation>Der Server hat das SFTP-Subsystem abgelehnt</translation>
    </message>
</context>
<context>
    <name>SftpTextReader</name>
    <message>
        <source>The connection was closed.</source>
        <translation>Die Verbindung wurde geschlossen.</translation>
    </message>
</context>
<context>
    <name>SftpTransfers</name>
    <message>
        <source>The download failed</source>
        <translation>Der Download ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The upload failed</source>
        <translation>Der Upload ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The server refused the upload</source>
        <translation>Der Server hat den Upload abgelehnt</translation>
    </message>
</context>
<context>
    <name>SshLogin</name>
    <message>
        <source>The connection failed during the login: %1</source>
        <translation>Die Verbindung ist während der Anmeldung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the password</source>
        <translation>das Kennwort</translation>
    </message>
    <message>
        <source>The server offers no login method Ostrel can use (public key or password).</source>
        <translation>Der Server bietet keine Anmeldeart an, die Ostrel verwenden kann (öffentlicher Schlüssel oder Kennwort).</translation>
    </message>
    <message>
        <source>The server refused the login (tried: %1).</source>
        <translation>Der Server hat die Anmeldung abgelehnt (versucht: %1).</translation>
    </message>
    <message>
        <source>Enter the passphrase for the key %1:</source>
        <translation>Geben Sie die Passphrase für den Schlüssel %1 ein:</translation>
    </message>
</context>
<context>
    <name>StartUrl</name>
    <message>
        <source>It is not a valid address.</source>
        <translation>Es ist keine gültige Adresse.</translation>
    </message>
    <message>
        <source>Ostrel opens ftp://, ftps://, ftpes:// and sftp:// addresses only.</source>
        <translation>Ostrel öffnet nur ftp://-, ftps://-, ftpes://- und sftp://-Adressen.</translation>
    </message>
    <message>
        <source>The address names no server.</source>
        <translation>Die Adresse nennt keinen Server.</translation>
    </message>
    <message>
        <source>The address holds a control character.</source>
        <translation>Die Adresse enthält ein Steuerzeichen.</translation>
    </message>
    <message>
        <source>The address names no server Ostrel can connect to.</source>
        <translation>Die Adresse nennt keinen Server, mit dem Ostrel sich verbinden kann.</translation>
    </message>
</context>
<context>
    <name>TextFiles</name>
    <message>
        <source>Not a regular file</source>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
</context>
<context>
    <name>TreeQueueing</name>
    <message>
        <source>Client file list is empty.<byte value="xd"/>
<byte value="xd"/>
Refresh the file list first.</source>
        <translation>Die lokale Dateiliste ist leer.<byte value="xd"/>
<byte value="xd"/>
Aktualisieren Sie zuerst die Dateiliste.</translation>
    </message>
    <message>
        <source>Select a client target directory or file first.</source>
        <translation>Wählen Sie zuerst einen lokalen Zielordner oder eine Zieldatei.</translation>
    </message>
    <message>
        <source>Host file list is empty.<byte value="xd"/>
<byte value="xd"/>
Connect first.</source>
        <translation>Die Dateiliste des Servers ist leer.<byte value="xd"/>
<byte value="xd"/>
Verbinden Sie sich zuerst.</translation>
    </message>
    <message>
        <source>Select a host target directory or file first.</source>
        <translation>Wählen Sie zuerst einen Zielordner oder eine Zieldatei auf dem Server.</translation>
    </message>
    <message>
        <source>Host target object is not a directory.  Transfering the selected objects to a target other than a folder will result in the repeated overwrite of the target file (or object).<byte value="xd"/>
<byte value="xd"/>
Proceed anyway?</source>
        <translation>Das Ziel auf dem Server ist kein Ordner.  Die ausgewählten Objekte auf ein Ziel zu übertragen, das kein Ordner ist, überschreibt die Zieldatei (oder das Objekt) immer wieder.<byte value="xd"/>
<byte value="xd"/>
Trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>Client target object is not a directory.  Transfering the selected objects to a target other than a folder will result in the repeated overwrite of the target file (or object).<byte value="xd"/>
<byte value="xd"/>
Proceed anyway?</source>
        <translation>Das lokale Ziel ist kein Ordner.  Die ausgewählten Objekte auf ein Ziel zu übertragen, das kein Ordner ist, überschreibt die Zieldatei (oder das Objekt) immer wieder.<byte value="xd"/>
<byte value="xd"/>
Trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>Send Files</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Get Files</source>
        <translation>Holen</translation>
    </message>
    <message>
        <source>Queuing client files...</source>
        <translation>Lokale Dateien kommen in die Warteschlange...</translation>
    </message>
    <message>
        <source>Queuing host files...</source>
        <translation>Serverdateien kommen in die Warteschlange...</translation>
    </message>
</context>
<context>
    <name>UpDownControl</name>
    <message>
        <source>Increase %1</source>
        <translation>%1 erhöhen</translation>
    </message>
    <message>
        <source>Decrease %1</source>
        <translation>%1 verringern</translation>
    </message>
</context>
<context>
    <name>WorkerPool</name>
    <message>
        <source>Worker %1</source>
        <translation>Arbeiter %1</translation>
    </message>
    <message>
        <source>Show or Hide the Window of Worker %1</source>
        <translation>Fenster von Arbeiter %1 zeigen oder verbergen</translation>
    </message>
</context>
</TS>
