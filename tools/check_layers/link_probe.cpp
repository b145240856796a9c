// Calls into the json module, whose parser quotes its errors through the text module: linked
// without the text module's library, this program must fail to link.
#include "json/json.h"

int main() { return bw::json::parse_text("[1,").ok() ? 1 : 0; }
