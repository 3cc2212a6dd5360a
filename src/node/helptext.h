// The usage text of the node's options, which a front end shows for "-?" or
// "--help".
//
// It lists the options a user sets, in three groups (general, block
// creation, SSL), one per line: the option form in a column of its own, then
// its description. Descriptions state defaults as users know them; where a
// stated default differs from the behaviour (the peer and RPC ports,
// "-mininput"), the text is kept and the code default is the behaviour: each
// option's reader holds that default.
#ifndef QUORVELLA_NODE_HELPTEXT_H
#define QUORVELLA_NODE_HELPTEXT_H

#include <string>

// The whole text: "Options:" and its rows, an empty line, "Block creation
// options:" and its rows, an empty line, the SSL heading and its rows. A row
// is two blanks and the option form padded with blanks to 25 characters (43
// for the SSL rows), the description and a line feed. The headings and the
// descriptions pass through LocalizeText; the option forms never do. Reads
// no option.
std::string BuildOptionsHelpText();

#endif  // QUORVELLA_NODE_HELPTEXT_H
