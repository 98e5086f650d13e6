// A visitor made of lambdas.
#pragma once

namespace morvane::engine {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace morvane::engine
