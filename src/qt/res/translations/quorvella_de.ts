<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutDialogForm</name>
    <message>
        <source>About Quorvella</source>
        <translation>Über Quorvella</translation>
    </message>
    <message>
        <source>&lt;b&gt;Quorvella&lt;/b&gt; version</source>
        <translation>&lt;b&gt;Quorvella&lt;/b&gt; Version</translation>
    </message>
    <message>
        <source>Copyright © 2026 the Quorvella developers
Copyright © the developers of the earlier coins it builds on</source>
        <translation>Copyright © 2026 die Quorvella-Entwickler
Copyright © die Entwickler der früheren Münzen, auf denen es aufbaut</translation>
    </message>
    <message>
        <source>Quorvella is experimental software: use it at your own risk.

It is released under the MIT licence, whose text can be read at https://opensource.org/licenses/MIT.

It uses the OpenSSL cryptography library (https://www.openssl.org/) of the OpenSSL Project, with code written by Eric Young, and the miniupnpc port-mapping library written by Thomas Bernard.</source>
        <translation>Quorvella ist experimentelle Software: Die Nutzung erfolgt auf eigene Gefahr.

Es wird unter der MIT-Lizenz veröffentlicht, deren Text unter https://opensource.org/licenses/MIT nachzulesen ist.

Es verwendet die Kryptographie-Bibliothek OpenSSL (https://www.openssl.org/) des OpenSSL-Projekts, mit Code von Eric Young, und die Portweiterleitungs-Bibliothek miniupnpc von Thomas Bernard.</translation>
    </message>
</context>
<context>
    <name>ClientModel</name>
    <message>
        <source>Network Alert</source>
        <translation>Netzwerkwarnung</translation>
    </message>
</context>
<context>
    <name>GUIUtil::HelpMessageBox</name>
    <message>
        <source>Quorvella-qt</source>
        <translation>Quorvella-qt</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Aufruf:</translation>
    </message>
    <message>
        <source>command-line options</source>
        <translation>Kommandozeilenoptionen</translation>
    </message>
    <message>
        <source>UI options</source>
        <translation>Optionen der Oberfläche</translation>
    </message>
    <message>
        <source>Set language, for example &quot;de_DE&quot; (default: system locale)</source>
        <translation>Sprache festlegen, zum Beispiel &quot;de_DE&quot; (Standard: Gebietsschema des Systems)</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Minimiert starten</translation>
    </message>
    <message>
        <source>Show splash screen on startup (default: 1)</source>
        <translation>Beim Start den Begrüßungsbildschirm anzeigen (Standard: 1)</translation>
    </message>
</context>
<context>
    <name>MainWindowStandIn</name>
    <message>
        <source>Quorvella</source>
        <translation type="vanished">Quorvella</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation type="vanished">Brieftasche</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="vanished">&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation type="vanished">Anwendung beenden</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation type="vanished">Über &amp;Qt</translation>
    </message>
    <message>
        <source>Show information about Qt</source>
        <translation type="vanished">Informationen über Qt anzeigen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="vanished">&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="vanished">&amp;Hilfe</translation>
    </message>
    <message>
        <source>Quorvella is running.</source>
        <translation type="vanished">Quorvella läuft.</translation>
    </message>
    <message>
        <source>Confirm transaction fee</source>
        <translation type="vanished">Transaktionsgebühr bestätigen</translation>
    </message>
    <message>
        <source>This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the nodes that process your transaction and helps to support the network.  Do you want to pay the fee?</source>
        <translation type="vanished">Diese Transaktion überschreitet die Größengrenze.  Sie können sie dennoch gegen eine Gebühr von %1 senden, die an die Knoten geht, die Ihre Transaktion verarbeiten, und so das Netzwerk unterstützt.  Möchten Sie die Gebühr bezahlen?</translation>
    </message>
    <message>
        <source>Payment URI: %1</source>
        <translation type="vanished">Zahlungs-URI: %1</translation>
    </message>
    <message>
        <source>URI can not be parsed</source>
        <translation type="vanished">Die URI kann nicht verarbeitet werden</translation>
    </message>
    <message>
        <source>Payment to %1 of %2</source>
        <translation type="vanished">Zahlung an %1 über %2</translation>
    </message>
</context>
<context>
    <name>NorvaneGUI</name>
    <message>
        <source>Quorvella</source>
        <translation>Quorvella</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Brieftasche</translation>
    </message>
    <message>
        <source>[testnet]</source>
        <translation>[Testnetz]</translation>
    </message>
    <message>
        <source>Quorvella client</source>
        <translation>Quorvella-Client</translation>
    </message>
    <message>
        <source>&amp;Overview</source>
        <translation>&amp;Übersicht</translation>
    </message>
    <message>
        <source>Show general overview of wallet</source>
        <translation>Allgemeine Übersicht der Brieftasche anzeigen</translation>
    </message>
    <message>
        <source>&amp;Send coins</source>
        <translation>Münzen &amp;senden</translation>
    </message>
    <message>
        <source>Send coins to a Quorvella address</source>
        <translation>Münzen an eine Quorvella-Adresse senden</translation>
    </message>
    <message>
        <source>&amp;Receive coins</source>
        <translation>Münzen &amp;empfangen</translation>
    </message>
    <message>
        <source>Show the list of addresses for receiving payments</source>
        <translation>Die Liste der Adressen für den Empfang von Zahlungen anzeigen</translation>
    </message>
    <message>
        <source>&amp;Transactions</source>
        <translation>&amp;Transaktionen</translation>
    </message>
    <message>
        <source>Browse transaction history</source>
        <translation>Den Transaktionsverlauf durchsehen</translation>
    </message>
    <message>
        <source>&amp;Address Book</source>
        <translation>&amp;Adressbuch</translation>
    </message>
    <message>
        <source>Edit the list of stored addresses and labels</source>
        <translation>Die Liste der gespeicherten Adressen und Bezeichnungen bearbeiten</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>Anwendung beenden</translation>
    </message>
    <message>
        <source>&amp;About Quorvella</source>
        <translation>&amp;Über Quorvella</translation>
    </message>
    <message>
        <source>Show information about Quorvella</source>
        <translation>Informationen über Quorvella anzeigen</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Über &amp;Qt</translation>
    </message>
    <message>
        <source>Show information about Qt</source>
        <translation>Informationen über Qt anzeigen</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Optionen...</translation>
    </message>
    <message>
        <source>Modify configuration options for Quorvella</source>
        <translation>Die Einstellungen von Quorvella ändern</translation>
    </message>
    <message>
        <source>&amp;Show / Hide</source>
        <translation>&amp;Zeigen / Verstecken</translation>
    </message>
    <message>
        <source>&amp;Encrypt Wallet...</source>
        <translation>Brieftasche &amp;verschlüsseln...</translation>
    </message>
    <message>
        <source>Encrypt or decrypt wallet</source>
        <translation>Brieftasche verschlüsseln oder entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Backup Wallet...</source>
        <translation>Brieftasche &amp;sichern...</translation>
    </message>
    <message>
        <source>Backup wallet to another location</source>
        <translation>Eine Sicherungskopie der Brieftasche an einem anderen Ort speichern</translation>
    </message>
    <message>
        <source>&amp;Change Passphrase...</source>
        <translation>Passphrase &amp;ändern...</translation>
    </message>
    <message>
        <source>Change the passphrase used for wallet encryption</source>
        <translation>Die Passphrase der Brieftaschenverschlüsselung ändern</translation>
    </message>
    <message>
        <source>&amp;Unlock Wallet...</source>
        <translation>Brieftasche &amp;entsperren...</translation>
    </message>
    <message>
        <source>Unlock wallet</source>
        <translation>Brieftasche entsperren</translation>
    </message>
    <message>
        <source>&amp;Lock Wallet</source>
        <translation>Brieftasche &amp;sperren</translation>
    </message>
    <message>
        <source>Lock wallet</source>
        <translation>Brieftasche sperren</translation>
    </message>
    <message>
        <source>Sign &amp;message...</source>
        <translation>Nachricht s&amp;ignieren...</translation>
    </message>
    <message>
        <source>&amp;Verify message...</source>
        <translation>Nachricht &amp;verifizieren...</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Export the data in the current tab to a file</source>
        <translation>Die Daten der aktuellen Registerkarte in eine Datei exportieren</translation>
    </message>
    <message>
        <source>&amp;Debug window</source>
        <translation>&amp;Debugfenster</translation>
    </message>
    <message>
        <source>Open debugging and diagnostic console</source>
        <translation>Die Debug- und Diagnosekonsole öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>E&amp;instellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Tabs toolbar</source>
        <translation>Registerkartenleiste</translation>
    </message>
    <message>
        <source>Actions toolbar</source>
        <translation>Aktionsleiste</translation>
    </message>
    <message>
        <source>Confirm transaction fee</source>
        <translation>Transaktionsgebühr bestätigen</translation>
    </message>
    <message>
        <source>This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the nodes that process your transaction and helps to support the network.  Do you want to pay the fee?</source>
        <translation>Diese Transaktion überschreitet die Größengrenze.  Sie können sie dennoch gegen eine Gebühr von %1 senden, die an die Knoten geht, die Ihre Transaktion verarbeiten, und so das Netzwerk unterstützt.  Möchten Sie die Gebühr bezahlen?</translation>
    </message>
    <message>
        <source>URI handling</source>
        <translation>URI-Verarbeitung</translation>
    </message>
    <message>
        <source>URI can not be parsed! This can be caused by an invalid Quorvella address or malformed URI parameters.</source>
        <translation>Die URI kann nicht verarbeitet werden! Ursache kann eine ungültige Quorvella-Adresse oder fehlerhafte URI-Parameter sein.</translation>
    </message>
    <message>
        <source>Sent transaction</source>
        <translation>Gesendete Transaktion</translation>
    </message>
    <message>
        <source>Incoming transaction</source>
        <translation>Eingehende Transaktion</translation>
    </message>
    <message>
        <source>Date: %1
Amount: %2
Type: %3
Address: %4
</source>
        <translation>Datum: %1
Betrag: %2
Typ: %3
Adresse: %4
</translation>
    </message>
    <message>
        <source>Backup Wallet</source>
        <translation>Brieftasche sichern</translation>
    </message>
    <message>
        <source>Wallet Data (*.dat)</source>
        <translation>Brieftaschendaten (*.dat)</translation>
    </message>
    <message>
        <source>Backup Failed</source>
        <translation>Sicherung fehlgeschlagen</translation>
    </message>
    <message>
        <source>There was an error trying to save the wallet data to the new location.</source>
        <translation>Beim Speichern der Brieftaschendaten am neuen Ort ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>A fatal error occurred. Quorvella can no longer continue safely and will quit.</source>
        <translation>Ein schwerer Fehler ist aufgetreten. Quorvella kann nicht mehr sicher weiterarbeiten und wird beendet.</translation>
    </message>
    <message numerus="yes">
        <source>%n active connection(s) to Quorvella network</source>
        <translation>
            <numerusform>%n aktive Verbindung zum Quorvella-Netzwerk</numerusform>
            <numerusform>%n aktive Verbindungen zum Quorvella-Netzwerk</numerusform>
        </translation>
    </message>
    <message>
        <source>Synchronizing with network...</source>
        <translation>Synchronisation mit dem Netzwerk...</translation>
    </message>
    <message numerus="yes">
        <source>~%n block(s) remaining</source>
        <translation>
            <numerusform>~%n Block verbleibend</numerusform>
            <numerusform>~%n Blöcke verbleibend</numerusform>
        </translation>
    </message>
    <message>
        <source>Downloaded %1 of %2 blocks of transaction history (%3% done).</source>
        <translation>%1 von %2 Blöcken des Transaktionsverlaufs heruntergeladen (%3% erledigt).</translation>
    </message>
    <message>
        <source>Downloaded %1 blocks of transaction history.</source>
        <translation>%1 Blöcke des Transaktionsverlaufs heruntergeladen.</translation>
    </message>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>vor %n Sekunde</numerusform>
            <numerusform>vor %n Sekunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>vor %n Minute</numerusform>
            <numerusform>vor %n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>vor %n Stunde</numerusform>
            <numerusform>vor %n Stunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>vor %n Tag</numerusform>
            <numerusform>vor %n Tagen</numerusform>
        </translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Catching up...</source>
        <translation>Hole auf...</translation>
    </message>
    <message>
        <source>Last received block was generated %1.</source>
        <translation>Der zuletzt empfangene Block wurde %1 erzeugt.</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;locked&lt;/b&gt;</source>
        <translation>Die Brieftasche ist &lt;b&gt;verschlüsselt&lt;/b&gt; und derzeit &lt;b&gt;gesperrt&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;unlocked&lt;/b&gt;</source>
        <translation>Die Brieftasche ist &lt;b&gt;verschlüsselt&lt;/b&gt; und derzeit &lt;b&gt;entsperrt&lt;/b&gt;</translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n Stunde</numerusform>
            <numerusform>%n Stunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
    <message>
        <source>Staking.&lt;br&gt;Your weight is %1&lt;br&gt;Network weight is %2&lt;br&gt;Expected time to earn reward is %3</source>
        <translation>Staking aktiv.&lt;br&gt;Ihr Gewicht ist %1&lt;br&gt;Das Netzwerkgewicht ist %2&lt;br&gt;Voraussichtliche Zeit bis zur Belohnung: %3</translation>
    </message>
    <message>
        <source>Not staking because wallet is locked</source>
        <translation>Kein Staking, weil die Brieftasche gesperrt ist</translation>
    </message>
    <message>
        <source>Not staking because wallet is offline</source>
        <translation>Kein Staking, weil die Brieftasche offline ist</translation>
    </message>
    <message>
        <source>Not staking because wallet is syncing</source>
        <translation>Kein Staking, weil die Brieftasche synchronisiert</translation>
    </message>
    <message>
        <source>Not staking because you don&apos;t have mature coins</source>
        <translation>Kein Staking, weil Sie keine gereiften Münzen haben</translation>
    </message>
    <message>
        <source>Not staking</source>
        <translation>Kein Staking</translation>
    </message>
</context>
<context>
    <name>WalletModel</name>
    <message>
        <source>Sending...</source>
        <translation>Senden...</translation>
    </message>
</context>
<context>
    <name>norvane-core</name>
    <message>
        <source>Warning: Please check that your computer&apos;s date and time are correct! If your clock is wrong Quorvella will not work properly.</source>
        <translation>Warnung: Bitte prüfen Sie, ob Datum und Uhrzeit Ihres Computers stimmen! Geht Ihre Uhr falsch, arbeitet Quorvella nicht richtig.</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer. Quorvella is probably already running.</source>
        <translation>%s kann auf diesem Computer nicht gebunden werden. Quorvella läuft wahrscheinlich bereits.</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer (bind returned error %d, %s)</source>
        <translation>%s kann auf diesem Computer nicht gebunden werden (bind meldete Fehler %d, %s)</translation>
    </message>
    <message>
        <source>Warning: This version is obsolete, upgrade required!</source>
        <translation>Warnung: Diese Version ist veraltet, eine Aktualisierung ist erforderlich!</translation>
    </message>
    <message>
        <source>WARNING: syncronized checkpoint violation detected, but skipped!</source>
        <translation>WARNUNG: Verletzung des synchronisierten Prüfpunkts erkannt, aber übergangen!</translation>
    </message>
    <message>
        <source>Warning: Disk space is low!</source>
        <translation>Warnung: Der Speicherplatz wird knapp!</translation>
    </message>
    <message>
        <source>WARNING: Invalid checkpoint found! Displayed transactions may not be correct! You may need to upgrade, or notify developers.</source>
        <translation>WARNUNG: Ungültiger Prüfpunkt gefunden! Die angezeigten Transaktionen sind möglicherweise nicht korrekt! Eventuell müssen Sie aktualisieren oder die Entwickler benachrichtigen.</translation>
    </message>
    <message>
        <source>Error: Wallet locked, unable to create transaction  </source>
        <translation>Fehler: Brieftasche gesperrt, die Transaktion kann nicht erstellt werden  </translation>
    </message>
    <message>
        <source>Error: Wallet unlocked for staking only, unable to create transaction.</source>
        <translation>Fehler: Brieftasche nur zum Staking entsperrt, die Transaktion kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Error: This transaction requires a transaction fee of at least %s because of its amount, complexity, or use of recently received funds  </source>
        <translation>Fehler: Diese Transaktion erfordert wegen ihres Betrags, ihrer Komplexität oder der Verwendung kürzlich erhaltener Beträge eine Transaktionsgebühr von mindestens %s  </translation>
    </message>
    <message>
        <source>Error: Transaction creation failed  </source>
        <translation>Fehler: Die Transaktion konnte nicht erstellt werden  </translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Senden...</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected.  This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Fehler: Die Transaktion wurde abgelehnt.  Das kann geschehen, wenn einige Münzen Ihrer Brieftasche bereits ausgegeben wurden, etwa wenn Sie eine Kopie von wallet.dat verwendet haben und die Münzen in der Kopie ausgegeben, hier aber nicht als ausgegeben markiert wurden.</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Ungültiger Betrag</translation>
    </message>
    <message>
        <source>Insufficient funds</source>
        <translation>Unzureichendes Guthaben</translation>
    </message>
    <message>
        <source>This help message</source>
        <translation>Dieser Hilfetext</translation>
    </message>
    <message>
        <source>Specify configuration file (default: Quorvella.conf)</source>
        <translation>Konfigurationsdatei festlegen (Standard: Quorvella.conf)</translation>
    </message>
    <message>
        <source>Specify pid file (default: Zederavud.pid)</source>
        <translation>PID-Datei festlegen (Standard: Zederavud.pid)</translation>
    </message>
    <message>
        <source>Specify data directory</source>
        <translation>Datenverzeichnis festlegen</translation>
    </message>
    <message>
        <source>Specify wallet file (within data directory)</source>
        <translation>Brieftaschendatei festlegen (innerhalb des Datenverzeichnisses)</translation>
    </message>
    <message>
        <source>Set database cache size in megabytes (default: 25)</source>
        <translation>Größe des Datenbankcaches in Megabyte festlegen (Standard: 25)</translation>
    </message>
    <message>
        <source>Set database disk log size in megabytes (default: 100)</source>
        <translation>Größe des Datenbankprotokolls auf der Festplatte in Megabyte festlegen (Standard: 100)</translation>
    </message>
    <message>
        <source>Specify connection timeout in milliseconds (default: 5000)</source>
        <translation>Zeitlimit für Verbindungen in Millisekunden festlegen (Standard: 5000)</translation>
    </message>
    <message>
        <source>Connect through socks proxy</source>
        <translation>Über einen SOCKS-Proxy verbinden</translation>
    </message>
    <message>
        <source>Select the version of socks proxy to use (4-5, default: 5)</source>
        <translation>Die Version des SOCKS-Proxys wählen (4-5, Standard: 5)</translation>
    </message>
    <message>
        <source>Use proxy to reach tor hidden services (default: same as -proxy)</source>
        <translation>Einen Proxy für versteckte Tor-Dienste verwenden (Standard: wie -proxy)</translation>
    </message>
    <message>
        <source>Allow DNS lookups for -addnode, -seednode and -connect</source>
        <translation>DNS-Abfragen für -addnode, -seednode und -connect erlauben</translation>
    </message>
    <message>
        <source>Listen for connections on &lt;port&gt; (default: 52994 or testnet: 65323)</source>
        <translation>Auf Verbindungen an &lt;port&gt; warten (Standard: 52994, Testnetz: 65323)</translation>
    </message>
    <message>
        <source>Maintain at most &lt;n&gt; connections to peers (default: 125)</source>
        <translation>Höchstens &lt;n&gt; Verbindungen zu Gegenstellen halten (Standard: 125)</translation>
    </message>
    <message>
        <source>Add a node to connect to and attempt to keep the connection open</source>
        <translation>Einen Knoten hinzufügen, mit ihm verbinden und die Verbindung möglichst offen halten</translation>
    </message>
    <message>
        <source>Connect only to the specified node(s)</source>
        <translation>Nur mit den angegebenen Knoten verbinden</translation>
    </message>
    <message>
        <source>Connect to a node to retrieve peer addresses, and disconnect</source>
        <translation>Mit einem Knoten verbinden, um Adressen von Gegenstellen abzurufen, und wieder trennen</translation>
    </message>
    <message>
        <source>Specify your own public address</source>
        <translation>Die eigene öffentliche Adresse angeben</translation>
    </message>
    <message>
        <source>Only connect to nodes in network &lt;net&gt; (IPv4, IPv6 or Tor)</source>
        <translation>Nur mit Knoten im Netz &lt;net&gt; verbinden (IPv4, IPv6 oder Tor)</translation>
    </message>
    <message>
        <source>Discover own IP address (default: 1 when listening and no -externalip)</source>
        <translation>Die eigene IP-Adresse ermitteln (Standard: 1, wenn auf Verbindungen gewartet wird und -externalip fehlt)</translation>
    </message>
    <message>
        <source>Find peers using internet relay chat (default: 0)</source>
        <translation>Gegenstellen über Internet Relay Chat finden (Standard: 0)</translation>
    </message>
    <message>
        <source>Accept connections from outside (default: 1 if no -proxy or -connect)</source>
        <translation>Verbindungen von außen annehmen (Standard: 1 ohne -proxy oder -connect)</translation>
    </message>
    <message>
        <source>Bind to given address. Use [host]:port notation for IPv6</source>
        <translation>An die angegebene Adresse binden. Für IPv6 die Schreibweise [host]:port verwenden</translation>
    </message>
    <message>
        <source>Find peers using DNS lookup (default: 1)</source>
        <translation>Gegenstellen über DNS-Abfragen finden (Standard: 1)</translation>
    </message>
    <message>
        <source>Stake your coins to support network and gain reward (default: 1)</source>
        <translation>Mit den eigenen Münzen staken, um das Netzwerk zu unterstützen und eine Belohnung zu erhalten (Standard: 1)</translation>
    </message>
    <message>
        <source>Sync time with other nodes. Disable if time on your system is precise e.g. syncing with NTP (default: 1)</source>
        <translation>Die Zeit mit anderen Knoten abgleichen. Abschalten, wenn die Systemzeit genau ist, z. B. durch NTP-Abgleich (Standard: 1)</translation>
    </message>
    <message>
        <source>Sync checkpoints policy (default: strict)</source>
        <translation>Richtlinie für synchronisierte Prüfpunkte (Standard: strict)</translation>
    </message>
    <message>
        <source>Threshold for disconnecting misbehaving peers (default: 100)</source>
        <translation>Schwelle für das Trennen von Gegenstellen, die sich fehlverhalten (Standard: 100)</translation>
    </message>
    <message>
        <source>Number of seconds to keep misbehaving peers from reconnecting (default: 86400)</source>
        <translation>Sekunden, für die sich fehlverhaltende Gegenstellen nicht wieder verbinden dürfen (Standard: 86400)</translation>
    </message>
    <message>
        <source>Maximum per-connection receive buffer, &lt;n&gt;*1000 bytes (default: 5000)</source>
        <translation>Höchstgröße des Empfangspuffers je Verbindung, &lt;n&gt;*1000 Byte (Standard: 5000)</translation>
    </message>
    <message>
        <source>Maximum per-connection send buffer, &lt;n&gt;*1000 bytes (default: 1000)</source>
        <translation>Höchstgröße des Sendepuffers je Verbindung, &lt;n&gt;*1000 Byte (Standard: 1000)</translation>
    </message>
    <message>
        <source>Use UPnP to map the listening port (default: 1 when listening)</source>
        <translation>Den Port für eingehende Verbindungen über UPnP zuordnen (Standard: 1, wenn auf Verbindungen gewartet wird)</translation>
    </message>
    <message>
        <source>Detach block and address databases. Increases shutdown time (default: 0)</source>
        <translation>Block- und Adressdatenbanken abtrennen. Verlängert das Beenden (Standard: 0)</translation>
    </message>
    <message>
        <source>Fee per KB to add to transactions you send</source>
        <translation>Gebühr je KB, die gesendeten Transaktionen hinzugefügt wird</translation>
    </message>
    <message>
        <source>When creating transactions, ignore inputs with value less than this (default: 0.01)</source>
        <translation>Beim Erstellen von Transaktionen Eingänge mit einem kleineren Wert als diesem übergehen (Standard: 0.01)</translation>
    </message>
    <message>
        <source>Accept command line and JSON-RPC commands</source>
        <translation>Befehle von der Kommandozeile und über JSON-RPC annehmen</translation>
    </message>
    <message>
        <source>Use the test network</source>
        <translation>Das Testnetz verwenden</translation>
    </message>
    <message>
        <source>Output extra debugging information. Implies all other -debug* options</source>
        <translation>Zusätzliche Debug-Informationen ausgeben. Schließt alle anderen -debug*-Optionen ein</translation>
    </message>
    <message>
        <source>Output extra network debugging information</source>
        <translation>Zusätzliche Debug-Informationen zum Netzwerk ausgeben</translation>
    </message>
    <message>
        <source>Prepend debug output with timestamp</source>
        <translation>Debug-Ausgaben mit einem Zeitstempel versehen</translation>
    </message>
    <message>
        <source>Shrink debug.log file on client startup (default: 1 when no -debug)</source>
        <translation>Die Datei debug.log beim Start des Clients verkleinern (Standard: 1 ohne -debug)</translation>
    </message>
    <message>
        <source>Send trace/debug info to console instead of debug.log file</source>
        <translation>Ablauf- und Debug-Informationen auf die Konsole statt in die Datei debug.log schreiben</translation>
    </message>
    <message>
        <source>Send trace/debug info to debugger</source>
        <translation>Ablauf- und Debug-Informationen an den Debugger senden</translation>
    </message>
    <message>
        <source>Username for JSON-RPC connections</source>
        <translation>Benutzername für JSON-RPC-Verbindungen</translation>
    </message>
    <message>
        <source>Password for JSON-RPC connections</source>
        <translation>Passwort für JSON-RPC-Verbindungen</translation>
    </message>
    <message>
        <source>Listen for JSON-RPC connections on &lt;port&gt; (default: 52895 or testnet: 65223)</source>
        <translation>Auf JSON-RPC-Verbindungen an &lt;port&gt; warten (Standard: 52895, Testnetz: 65223)</translation>
    </message>
    <message>
        <source>Allow JSON-RPC connections from specified IP address</source>
        <translation>JSON-RPC-Verbindungen von der angegebenen IP-Adresse erlauben</translation>
    </message>
    <message>
        <source>Send commands to node running on &lt;ip&gt; (default: 127.0.0.1)</source>
        <translation>Befehle an den Knoten unter &lt;ip&gt; senden (Standard: 127.0.0.1)</translation>
    </message>
    <message>
        <source>Execute command when the best block changes (%s in cmd is replaced by block hash)</source>
        <translation>Befehl ausführen, wenn sich der beste Block ändert (%s in cmd wird durch den Block-Hash ersetzt)</translation>
    </message>
    <message>
        <source>Execute command when a wallet transaction changes (%s in cmd is replaced by TxID)</source>
        <translation>Befehl ausführen, wenn sich eine Transaktion der Brieftasche ändert (%s in cmd wird durch die TxID ersetzt)</translation>
    </message>
    <message>
        <source>Require a confirmations for change (default: 0)</source>
        <translation>Bestätigungen für Wechselgeld verlangen (Standard: 0)</translation>
    </message>
    <message>
        <source>Enforce transaction scripts to use canonical PUSH operators (default: 1)</source>
        <translation>Kanonische PUSH-Operatoren in Transaktionsskripten erzwingen (Standard: 1)</translation>
    </message>
    <message>
        <source>Execute command when a relevant alert is received (%s in cmd is replaced by message)</source>
        <translation>Befehl ausführen, wenn eine relevante Warnmeldung eintrifft (%s in cmd wird durch die Nachricht ersetzt)</translation>
    </message>
    <message>
        <source>Upgrade wallet to latest format</source>
        <translation>Die Brieftasche auf das neueste Format aktualisieren</translation>
    </message>
    <message>
        <source>Set key pool size to &lt;n&gt; (default: 100)</source>
        <translation>Größe des Schlüsselvorrats auf &lt;n&gt; festlegen (Standard: 100)</translation>
    </message>
    <message>
        <source>Rescan the block chain for missing wallet transactions</source>
        <translation>Die Blockkette erneut nach fehlenden Transaktionen der Brieftasche durchsuchen</translation>
    </message>
    <message>
        <source>Attempt to recover private keys from a corrupt wallet.dat</source>
        <translation>Versuchen, private Schlüssel aus einer beschädigten wallet.dat wiederherzustellen</translation>
    </message>
    <message>
        <source>How many blocks to check at startup (default: 2500, 0 = all)</source>
        <translation>Wie viele Blöcke beim Start geprüft werden (Standard: 2500, 0 = alle)</translation>
    </message>
    <message>
        <source>How thorough the block verification is (0-6, default: 1)</source>
        <translation>Wie gründlich die Blöcke geprüft werden (0-6, Standard: 1)</translation>
    </message>
    <message>
        <source>Imports blocks from external blk000?.dat file</source>
        <translation>Importiert Blöcke aus einer externen Datei blk000?.dat</translation>
    </message>
    <message>
        <source>Set minimum block size in bytes (default: 0)</source>
        <translation>Mindestgröße eines Blocks in Byte festlegen (Standard: 0)</translation>
    </message>
    <message>
        <source>Set maximum block size in bytes (default: 250000)</source>
        <translation>Höchstgröße eines Blocks in Byte festlegen (Standard: 250000)</translation>
    </message>
    <message>
        <source>Set maximum size of high-priority/low-fee transactions in bytes (default: 27000)</source>
        <translation>Höchstgröße der Transaktionen mit hoher Priorität und niedriger Gebühr in Byte festlegen (Standard: 27000)</translation>
    </message>
    <message>
        <source>Use OpenSSL (https) for JSON-RPC connections</source>
        <translation>OpenSSL (https) für JSON-RPC-Verbindungen verwenden</translation>
    </message>
    <message>
        <source>Server certificate file (default: server.cert)</source>
        <translation>Zertifikatsdatei des Servers (Standard: server.cert)</translation>
    </message>
    <message>
        <source>Server private key (default: server.pem)</source>
        <translation>Privater Schlüssel des Servers (Standard: server.pem)</translation>
    </message>
    <message>
        <source>Acceptable ciphers (default: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</source>
        <translation type="vanished">Zulässige Verschlüsselungsverfahren (Standard: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Block creation options:</source>
        <translation>Optionen der Blockerzeugung:</translation>
    </message>
    <message>
        <source>SSL options: (see the Norvane Wiki for SSL setup instructions)</source>
        <translation>SSL-Optionen: (Anleitungen zur Einrichtung von SSL stehen im Norvane-Wiki)</translation>
    </message>
    <message>
        <source>Unknown network specified in -onlynet: &apos;%s&apos;</source>
        <translation>Unbekanntes Netz in -onlynet angegeben: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Invalid -proxy address: &apos;%s&apos;</source>
        <translation>Ungültige Adresse in -proxy: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Invalid -tor address: &apos;%s&apos;</source>
        <translation>Ungültige Adresse in -tor: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Cannot resolve -bind address: &apos;%s&apos;</source>
        <translation>Die Adresse in -bind kann nicht aufgelöst werden: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Failed to listen on any port. Use -listen=0 if you want this.</source>
        <translation>Auf keinem Port konnte auf Verbindungen gewartet werden. Verwenden Sie -listen=0, wenn Sie das wollen.</translation>
    </message>
    <message>
        <source>Unknown -socks proxy version requested: %i</source>
        <translation>Unbekannte Version des Proxys in -socks verlangt: %i</translation>
    </message>
    <message>
        <source>Cannot resolve -externalip address: &apos;%s&apos;</source>
        <translation>Die Adresse in -externalip kann nicht aufgelöst werden: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Invalid amount for -reservebalance=&lt;amount&gt;</source>
        <translation>Ungültiger Betrag für -reservebalance=&lt;amount&gt;</translation>
    </message>
    <message>
        <source>Unable to sign checkpoint, wrong checkpointkey?
</source>
        <translation>Der Prüfpunkt kann nicht signiert werden, falscher checkpointkey?
</translation>
    </message>
    <message>
        <source>Importing blockchain data file.</source>
        <translation>Blockkettendatei wird importiert.</translation>
    </message>
    <message>
        <source>Importing bootstrap blockchain data file.</source>
        <translation>Bootstrap-Blockkettendatei wird importiert.</translation>
    </message>
    <message>
        <source>Loading addresses...</source>
        <translation>Adressen werden geladen...</translation>
    </message>
    <message>
        <source>Error: could not start node</source>
        <translation>Fehler: Der Knoten konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Done loading</source>
        <translation>Laden abgeschlossen</translation>
    </message>
    <message>
        <source>Quorvella</source>
        <translation>Quorvella</translation>
    </message>
    <message>
        <source>Invalid amount for -paytxfee=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Ungültiger Betrag für -paytxfee=&lt;amount&gt;: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Warning: -paytxfee is set very high! This is the transaction fee you will pay if you send a transaction.</source>
        <translation>Warnung: -paytxfee ist sehr hoch eingestellt! Diese Transaktionsgebühr zahlen Sie, wenn Sie eine Transaktion senden.</translation>
    </message>
    <message>
        <source>Invalid amount for -mininput=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Ungültiger Betrag für -mininput=&lt;amount&gt;: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Invalid public key for -alertpubkey=&lt;hex&gt;: &apos;%s&apos;</source>
        <translation>Ungültiger öffentlicher Schlüssel für -alertpubkey=&lt;hex&gt;: &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Wallet %s resides outside data directory %s.</source>
        <translation>Die Brieftasche %s liegt außerhalb des Datenverzeichnisses %s.</translation>
    </message>
    <message>
        <source>Cannot obtain a lock on data directory %s.  Quorvella is probably already running.</source>
        <translation>Das Datenverzeichnis %s kann nicht gesperrt werden.  Quorvella läuft wahrscheinlich bereits.</translation>
    </message>
    <message>
        <source>Error initializing database environment %s! To recover, BACKUP THAT DIRECTORY, then remove everything from it except for wallet.dat.</source>
        <translation>Fehler beim Einrichten der Datenbankumgebung %s! Zur Wiederherstellung SICHERN SIE DIESES VERZEICHNIS und entfernen Sie dann alles außer wallet.dat daraus.</translation>
    </message>
    <message>
        <source>Verifying database integrity...</source>
        <translation>Die Unversehrtheit der Datenbank wird geprüft...</translation>
    </message>
    <message>
        <source>Warning: wallet.dat corrupt, data salvaged! Original wallet.dat saved as wallet.{timestamp}.bak in %s; if your balance or transactions are incorrect you should restore from a backup.</source>
        <translation>Warnung: wallet.dat beschädigt, Daten gerettet! Die ursprüngliche wallet.dat wurde als wallet.{timestamp}.bak in %s gespeichert; sind Ihr Kontostand oder Ihre Transaktionen falsch, sollten Sie eine Sicherung wiederherstellen.</translation>
    </message>
    <message>
        <source>wallet.dat corrupt, salvage failed</source>
        <translation>wallet.dat beschädigt, Rettung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Loading block index...</source>
        <translation>Blockindex wird geladen...</translation>
    </message>
    <message>
        <source>Error loading blkindex.dat</source>
        <translation type="vanished">Fehler beim Laden von blkindex.dat</translation>
    </message>
    <message>
        <source>Loading wallet...</source>
        <translation>Brieftasche wird geladen...</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet corrupted</source>
        <translation>Fehler beim Laden von wallet.dat: Brieftasche beschädigt</translation>
    </message>
    <message>
        <source>Warning: error reading wallet.dat! All keys read correctly, but transaction data or address book entries might be missing or incorrect.</source>
        <translation>Warnung: Fehler beim Lesen von wallet.dat! Alle Schlüssel wurden richtig gelesen, aber Transaktionsdaten oder Adressbucheinträge fehlen möglicherweise oder sind falsch.</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet requires newer version of Quorvella</source>
        <translation>Fehler beim Laden von wallet.dat: Die Brieftasche benötigt eine neuere Version von Quorvella</translation>
    </message>
    <message>
        <source>Wallet needed to be rewritten: restart Quorvella to complete</source>
        <translation>Die Brieftasche musste neu geschrieben werden: Starten Sie Quorvella neu, um den Vorgang abzuschließen</translation>
    </message>
    <message>
        <source>Error loading wallet.dat</source>
        <translation>Fehler beim Laden von wallet.dat</translation>
    </message>
    <message>
        <source>Cannot downgrade wallet</source>
        <translation>Die Brieftasche kann nicht auf eine ältere Version zurückgestuft werden</translation>
    </message>
    <message>
        <source>Cannot initialize keypool</source>
        <translation>Der Schlüsselvorrat kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot write default address</source>
        <translation>Die Standardadresse kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Rescanning...</source>
        <translation>Erneutes Durchsuchen...</translation>
    </message>
    <message>
        <source>You must set rpcpassword=&lt;password&gt; in the configuration file:
%s
If the file does not exist, create it with owner-readable-only file permissions.</source>
        <translation>Sie müssen rpcpassword=&lt;password&gt; in der Konfigurationsdatei setzen:
%s
Falls die Datei nicht existiert, legen Sie sie mit Leserechten nur für den Eigentümer an.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>To use the %s option</source>
        <translation>Um die Option %s zu verwenden</translation>
    </message>
    <message>
        <source>%s, you must set a rpcpassword in the configuration file:
 %s
It is recommended you use the following random password:
rpcuser=Zidezerezor
rpcpassword=%s
(you do not need to remember this password)
The username and password MUST NOT be the same.
If the file does not exist, create it with owner-readable-only file permissions.
It is also recommended to set alertnotify so you are notified of problems;
for example: alertnotify=echo %%s | mail -s &quot;Quorvella Alert&quot; admin@example.com
</source>
        <translation>%s, müssen Sie in der Konfigurationsdatei ein rpcpassword setzen:
 %s
Es wird empfohlen, das folgende Zufallspasswort zu verwenden:
rpcuser=Zidezerezor
rpcpassword=%s
(Sie müssen sich dieses Passwort nicht merken)
Benutzername und Passwort DÜRFEN NICHT gleich sein.
Falls die Datei nicht existiert, legen Sie sie mit Leserechten nur für den Eigentümer an.
Es wird außerdem empfohlen, alertnotify zu setzen, damit Sie über Probleme benachrichtigt werden;
zum Beispiel: alertnotify=echo %%s | mail -s &quot;Quorvella Alert&quot; admin@example.com
</translation>
    </message>
    <message>
        <source>An error occurred while setting up the RPC port %u for listening on IPv6, falling back to IPv4: %s</source>
        <translation>Beim Einrichten des RPC-Ports %u für IPv6 ist ein Fehler aufgetreten, es wird auf IPv4 ausgewichen: %s</translation>
    </message>
    <message>
        <source>An error occurred while setting up the RPC port %u for listening on IPv4: %s</source>
        <translation>Beim Einrichten des RPC-Ports %u für IPv4 ist ein Fehler aufgetreten: %s</translation>
    </message>
    <message>
        <source>The RPC server could not start: %s</source>
        <translation>Der RPC-Server konnte nicht starten: %s</translation>
    </message>
    <message>
        <source>Warning: the block index held fewer blocks than the block files; they were indexed again.</source>
        <translation>Warnung: Der Blockindex enthielt weniger Blöcke als die Blockdateien; sie wurden erneut indiziert.</translation>
    </message>
    <message>
        <source>Move the folder %s away (or remove it): at the next start the index is built again from the block files, and what they lack is fetched from peers.</source>
        <translation>Verschieben Sie den Ordner %s (oder entfernen Sie ihn): Beim nächsten Start wird der Index aus den Blockdateien neu aufgebaut, und was ihnen fehlt, wird von Gegenstellen geholt.</translation>
    </message>
    <message>
        <source>Error loading the block index.</source>
        <translation>Fehler beim Laden des Blockindex.</translation>
    </message>
    <message>
        <source>Error opening the block index: %s</source>
        <translation>Fehler beim Öffnen des Blockindex: %s</translation>
    </message>
    <message>
        <source>Acceptable ciphers (default: ECDHE+AESGCM:ECDHE+CHACHA20:TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</source>
        <translation>Zulässige Verschlüsselungsverfahren (Standard: ECDHE+AESGCM:ECDHE+CHACHA20:TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</translation>
    </message>
    <message>
        <source>Error: The transaction was not made: %s</source>
        <translation>Fehler: Die Transaktion wurde nicht ausgeführt: %s</translation>
    </message>
    <message>
        <source>: %s in %s is left as it was</source>
        <translation>: %s in %s bleibt unverändert</translation>
    </message>
    <message>
        <source>; the records the salvage could read are in %s</source>
        <translation>; die Einträge, die die Rettung lesen konnte, stehen in %s</translation>
    </message>
</context>
</TS>
