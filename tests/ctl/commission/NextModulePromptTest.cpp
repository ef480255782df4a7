/*
 * Checks the prompt between batch modules: Enter or any other text goes on, q or Q ends, and end
 * of input ends, with the prompt written first each time.
 */
#include "ctl/commission/NextModulePrompt.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;

TEST(NextModulePrompt, EnterGoesOnAndQOrTheInputsEndEnds)
{
    const struct {
        const char* input;
        bool wanted;
    } cases[] = {{"\n", true}, {"go\n", true}, {"q\n", false}, {"Q\n", false}, {"", false}};
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream err;
        EXPECT_EQ(NextModuleWanted(in, err), c.wanted) << '"' << c.input << '"';
        EXPECT_EQ(err.str().rfind("connect the next module, Enter to go on, q to end: ", 0), 0u) << err.str();
    }
}
