// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ProjectHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The project commands' dialogs, answered by the test: each request waits in a list until the
// test answers it.
struct DialogRequests
{
    // A pending file choice; chosen delivers the test's file back to the command that asked.
    struct Request
    {
        juce::String title, pattern;
        bool forSaving;
        FileDialogs::Chosen chosen;
    };
    // Pending file choices, questions about saving, and questions about replacing a file, each
    // kept in order of asking.
    std::vector<Request> requests;

    struct Question
    {
        juce::String text;
        FileDialogs::Answered answered;
    };
    std::vector<Question> questions;

    struct Replacement
    {
        juce::File file;
        FileDialogs::Replace answered;
    };
    std::vector<Replacement> replacements;

    // Answers the only open file request.
    void answer (const juce::File& file)
    {
        // Exactly one request and no other open dialog, or the test fails and ASSERT returns at
        // once.
        ASSERT_EQ (requests.size(), 1u);
        ASSERT_TRUE (questions.empty());
        ASSERT_TRUE (replacements.empty());
        // Taken out and the list cleared before the callback, so a dialog that the callback opens
        // lands in an empty list instead of being wiped.
        auto request = std::move (requests.back());
        requests.clear();
        request.chosen (file);
    }

    // Answers the only open question.
    void answerQuestion (SaveAnswer answer)
    {
        ASSERT_EQ (questions.size(), 1u);
        ASSERT_TRUE (requests.empty());
        auto question = std::move (questions.back());
        questions.clear();
        question.answered (answer);
    }

    // Answers the only open question whether a file may be replaced.
    void answerReplacement (bool replace)
    {
        ASSERT_EQ (replacements.size(), 1u);
        ASSERT_TRUE (requests.empty());
        auto replacement = std::move (replacements.back());
        replacements.clear();
        replacement.answered (replace);
    }
};

// Records each dialog instead of showing it; the shared DialogRequests stays reachable by the test
// after the dialogs are handed over.
class AnsweredDialogs : public FileDialogs
{
public:
    explicit AnsweredDialogs (std::shared_ptr<DialogRequests> r) : requests (std::move (r)) {}

    void choose (const juce::String& title, const juce::String& pattern, bool forSaving, Chosen chosen) override
    {
        requests->requests.push_back ({ title, pattern, forSaving, std::move (chosen) });
    }

    void askToSave (const juce::String& question, Answered answered) override
    {
        requests->questions.push_back ({ question, std::move (answered) });
    }

    void askToReplace (const juce::File& file, Replace answered) override
    {
        requests->replacements.push_back ({ file, std::move (answered) });
    }

private:
    std::shared_ptr<DialogRequests> requests;
};
