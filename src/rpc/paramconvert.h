// Commands typed as words (on the command line, in the GUI's console) reach
// the handlers as JSON parameters of the types they expect: the words at the
// positions the conversion table names are read as JSON and converted; every
// other word stays a string.
#ifndef QUORVELLA_RPC_PARAMCONVERT_H
#define QUORVELLA_RPC_PARAMCONVERT_H

#include "rpc/json.h"

#include <string>
#include <vector>

// The parameter array of the command's words. A word that is not JSON at a
// converted position throws std::runtime_error "Error parsing JSON:<word>";
// a value of the wrong kind throws the getter's type error.
CJsonArray ConvertRpcParams(const std::string& strMethod, const std::vector<std::string>& vWords);

// Converts the value in place to the kind (JSON_ARRAY, JSON_OBJ, JSON_BOOL,
// JSON_REAL or JSON_INT): a string is read as JSON first; a real takes an
// int; with fAllowNull a null stays. Any other mismatch throws the getter's
// type error.
void ConvertRpcParamTo(JsonType type, CJsonValue& value, bool fAllowNull = false);

#endif  // QUORVELLA_RPC_PARAMCONVERT_H
