// The records of a Responses event stream: one event per data line, tagged by its "type", and
// the response object its terminal events carry. Members are read in the order the text gives
// them, so a repeated member is seen and refused.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace morvane::ai {

struct ResponseApiError {
    std::string message;
    bool operator==(const ResponseApiError&) const = default;
};

struct IncompleteDetails {
    std::string reason;
    bool operator==(const IncompleteDetails&) const = default;
};

struct ResponseEnvelope {
    std::vector<nlohmann::json> output;
    std::optional<ResponseApiError> error;
    std::optional<IncompleteDetails> incomplete_details;
    bool operator==(const ResponseEnvelope&) const = default;

    // The error's message when it has one, else "unknown provider error".
    std::string error_message() const;
};

struct ResponsesEvent {
    struct OutputTextDelta {
        std::string delta;
        bool operator==(const OutputTextDelta&) const = default;
    };
    struct ReasoningSummaryTextDelta {
        std::string delta;
        bool operator==(const ReasoningSummaryTextDelta&) const = default;
    };
    struct OutputItemAdded {
        std::uint64_t output_index = 0;
        nlohmann::json item;
        bool operator==(const OutputItemAdded&) const = default;
    };
    struct FunctionCallArgumentsDelta {
        std::uint64_t output_index = 0;
        std::string delta;
        bool operator==(const FunctionCallArgumentsDelta&) const = default;
    };
    struct FunctionCallArgumentsDone {
        std::uint64_t output_index = 0;
        std::string arguments;
        bool operator==(const FunctionCallArgumentsDone&) const = default;
    };
    struct OutputItemDone {
        std::uint64_t output_index = 0;
        nlohmann::json item;
        bool operator==(const OutputItemDone&) const = default;
    };
    struct Completed {
        ResponseEnvelope response;
        bool operator==(const Completed&) const = default;
    };
    struct Incomplete {
        ResponseEnvelope response;
        bool operator==(const Incomplete&) const = default;
    };
    struct Failed {
        ResponseEnvelope response;
        bool operator==(const Failed&) const = default;
    };
    struct Error {
        std::string message;
        bool operator==(const Error&) const = default;
    };
    struct Other {
        bool operator==(const Other&) const = default;
    };

    std::variant<OutputTextDelta, ReasoningSummaryTextDelta, OutputItemAdded, FunctionCallArgumentsDelta,
                 FunctionCallArgumentsDone, OutputItemDone, Completed, Incomplete, Failed, Error, Other>
        value;

    bool operator==(const ResponsesEvent&) const = default;
};

// One event from the data text of one server-sent event, or the reader's message.
std::expected<ResponsesEvent, std::string> read_responses_event(std::string_view text);

}  // namespace morvane::ai
