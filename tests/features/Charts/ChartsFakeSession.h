#pragma once

// The least of a signed-in shell session the Charts screen reads: the active
// group and its members.

#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"
#include "support/StubShellSession.h"

namespace pennafor::testing {

inline GroupUserDTO chartsMember(QString userID, QString name)
{
    GroupUserDTO member;
    member.userId = userID;
    member.user.id = userID;
    member.user.name = name;
    return member;
}

struct ChartsTestEnv {
    StubShellSession session;
    Navigator navigator;
    SearchModel search;

    ShellEnvironment env()
    {
        ShellEnvironment e;
        e.session = &session;
        e.navigator = &navigator;
        e.search = &search;
        return e;
    }
};

} // namespace pennafor::testing
