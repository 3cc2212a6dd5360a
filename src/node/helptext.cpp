/*
 * Builds the option help as one string from three constant tables. BuildOptionsHelpText writes
 * each heading and hands the table below it to AppendRows, which pads the option form to the
 * group's column and adds the localized description. The tables serve the display alone: no option
 * is parsed or given a default from them, so a changed row changes what the user reads and nothing
 * else.
 */
#include "node/helptext.h"

#include "common/uisignals.h"

#include <cstddef>

namespace {

// Both pointers refer to string literals, which live as long as the program, so nothing here is
// owned or freed. The form includes its value placeholder, and the placeholder counts towards the
// column width.
struct HelpRow {
    const char* pszForm;
    const char* pszDescription;
};

// Rows appear in the order they stand here. The descriptions stay untranslated in the table
// because LocalizeText runs only when the text is built, not while static data is set up. Some
// hold a literal %s meant for the reader; AppendRows copies it as ordinary text.
const HelpRow GENERAL_ROWS[] = {
    {"-?", "This help message"},
    {"-conf=<file>", "Specify configuration file (default: Quorvella.conf)"},
    {"-pid=<file>", "Specify pid file (default: Zederavud.pid)"},
    {"-datadir=<dir>", "Specify data directory"},
    {"-wallet=<dir>", "Specify wallet file (within data directory)"},
    {"-dbcache=<n>", "Set database cache size in megabytes (default: 25)"},
    {"-dblogsize=<n>", "Set database disk log size in megabytes (default: 100)"},
    {"-timeout=<n>", "Specify connection timeout in milliseconds (default: 5000)"},
    {"-proxy=<ip:port>", "Connect through socks proxy"},
    {"-socks=<n>", "Select the version of socks proxy to use (4-5, default: 5)"},
    {"-tor=<ip:port>", "Use proxy to reach tor hidden services (default: same as -proxy)"},
    {"-dns", "Allow DNS lookups for -addnode, -seednode and -connect"},
    {"-port=<port>", "Listen for connections on <port> (default: 52994 or testnet: 65323)"},
    {"-maxconnections=<n>", "Maintain at most <n> connections to peers (default: 125)"},
    {"-addnode=<ip>", "Add a node to connect to and attempt to keep the connection open"},
    {"-connect=<ip>", "Connect only to the specified node(s)"},
    {"-seednode=<ip>", "Connect to a node to retrieve peer addresses, and disconnect"},
    {"-externalip=<ip>", "Specify your own public address"},
    {"-onlynet=<net>", "Only connect to nodes in network <net> (IPv4, IPv6 or Tor)"},
    {"-discover", "Discover own IP address (default: 1 when listening and no -externalip)"},
    {"-irc", "Find peers using internet relay chat (default: 0)"},
    {"-listen", "Accept connections from outside (default: 1 if no -proxy or -connect)"},
    {"-bind=<addr>", "Bind to given address. Use [host]:port notation for IPv6"},
    {"-dnsseed", "Find peers using DNS lookup (default: 1)"},
    {"-staking", "Stake your coins to support network and gain reward (default: 1)"},
    {"-synctime",
     "Sync time with other nodes. Disable if time on your system is precise e.g. syncing with NTP "
     "(default: 1)"},
    {"-cppolicy", "Sync checkpoints policy (default: strict)"},
    {"-banscore=<n>", "Threshold for disconnecting misbehaving peers (default: 100)"},
    {"-bantime=<n>", "Number of seconds to keep misbehaving peers from reconnecting (default: 86400)"},
    {"-maxreceivebuffer=<n>", "Maximum per-connection receive buffer, <n>*1000 bytes (default: 5000)"},
    {"-maxsendbuffer=<n>", "Maximum per-connection send buffer, <n>*1000 bytes (default: 1000)"},
    {"-upnp", "Use UPnP to map the listening port (default: 1 when listening)"},
    {"-detachdb", "Detach block and address databases. Increases shutdown time (default: 0)"},
    {"-paytxfee=<amt>", "Fee per KB to add to transactions you send"},
    {"-mininput=<amt>",
     "When creating transactions, ignore inputs with value less than this (default: 0.01)"},
    {"-server", "Accept command line and JSON-RPC commands"},
    {"-testnet", "Use the test network"},
    {"-debug", "Output extra debugging information. Implies all other -debug* options"},
    {"-debugnet", "Output extra network debugging information"},
    {"-logtimestamps", "Prepend debug output with timestamp"},
    {"-shrinkdebugfile", "Shrink debug.log file on client startup (default: 1 when no -debug)"},
    {"-printtoconsole", "Send trace/debug info to console instead of debug.log file"},
    {"-printtodebugger", "Send trace/debug info to debugger"},
    {"-rpcuser=<user>", "Username for JSON-RPC connections"},
    {"-rpcpassword=<pw>", "Password for JSON-RPC connections"},
    {"-rpcport=<port>", "Listen for JSON-RPC connections on <port> (default: 52895 or testnet: 65223)"},
    {"-rpcallowip=<ip>", "Allow JSON-RPC connections from specified IP address"},
    {"-rpcconnect=<ip>", "Send commands to node running on <ip> (default: 127.0.0.1)"},
    {"-blocknotify=<cmd>",
     "Execute command when the best block changes (%s in cmd is replaced by block hash)"},
    {"-walletnotify=<cmd>",
     "Execute command when a wallet transaction changes (%s in cmd is replaced by TxID)"},
    {"-confchange", "Require a confirmations for change (default: 0)"},
    {"-enforcecanonical", "Enforce transaction scripts to use canonical PUSH operators (default: 1)"},
    {"-alertnotify=<cmd>",
     "Execute command when a relevant alert is received (%s in cmd is replaced by message)"},
    {"-upgradewallet", "Upgrade wallet to latest format"},
    {"-keypool=<n>", "Set key pool size to <n> (default: 100)"},
    {"-rescan", "Rescan the block chain for missing wallet transactions"},
    {"-salvagewallet", "Attempt to recover private keys from a corrupt wallet.dat"},
    {"-checkblocks=<n>", "How many blocks to check at startup (default: 2500, 0 = all)"},
    {"-checklevel=<n>", "How thorough the block verification is (0-6, default: 1)"},
    {"-loadblock=<file>", "Imports blocks from external blk000?.dat file"},
};

// The form of -blockprioritysize is 22 characters, 24 with the two leading blanks, so it just fits
// the 25-character column with one blank to spare. A longer form here would push its description
// out of line with the others.
const HelpRow BLOCK_CREATION_ROWS[] = {
    {"-blockminsize=<n>", "Set minimum block size in bytes (default: 0)"},
    {"-blockmaxsize=<n>", "Set maximum block size in bytes (default: 250000)"},
    {"-blockprioritysize=<n>",
     "Set maximum size of high-priority/low-fee transactions in bytes (default: 27000)"},
};

// These forms need the wider column: the one for the certificate chain file takes 41 characters
// with its leading blanks, which leaves two blanks before the description at column 43.
const HelpRow SSL_ROWS[] = {
    {"-rpcssl", "Use OpenSSL (https) for JSON-RPC connections"},
    {"-rpcsslcertificatechainfile=<file.cert>", "Server certificate file (default: server.cert)"},
    {"-rpcsslprivatekeyfile=<file.pem>", "Server private key (default: server.pem)"},
    {"-rpcsslciphers=<ciphers>",
     "Acceptable ciphers (default: ECDHE+AESGCM:ECDHE+CHACHA20:TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)"},
};

// Two blanks and the form make the option column, padded to nColumn
// characters; a form too long for it still gets one blank.
template <size_t N>
void AppendRows(std::string& strText, const HelpRow (&rows)[N], size_t nColumn)
{
    // The table is taken by reference to array, so N comes from the table itself and a new row
    // needs no count to be updated. A plain pointer would not match this parameter.
    for (const HelpRow& row : rows) {
        std::string strOption = std::string("  ") + row.pszForm;
        strText += strOption;
        // For "-?" the option is 4 characters wide and gets 21 blanks in a 25-character column.
        // The comparison comes before the subtraction because both values are unsigned: a form
        // wider than the column would otherwise wrap to a huge blank count. A form of exactly the
        // column's width takes the one-blank branch too.
        strText.append(strOption.size() < nColumn ? nColumn - strOption.size() : 1, ' ');
        // The description comes last on the line, so a translation of another length leaves the
        // column intact.
        strText += LocalizeText(row.pszDescription);
        strText += '\n';
    }
}

}  // namespace

std::string BuildOptionsHelpText()
{
    // The text is localized anew on every call and nothing is cached. Since the result contains
    // literal %s sequences, a caller has to print it as an argument, not as a format string.
    std::string strText = LocalizeText("Options:") + "\n";
    AppendRows(strText, GENERAL_ROWS, 25);
    strText += "\n" + LocalizeText("Block creation options:") + "\n";
    AppendRows(strText, BLOCK_CREATION_ROWS, 25);
    strText += "\n" + LocalizeText("SSL options: (see the Norvane Wiki for SSL setup instructions)") + "\n";
    AppendRows(strText, SSL_ROWS, 43);
    return strText;
}
