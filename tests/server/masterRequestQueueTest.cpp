/*
 * Drives MasterRequestQueue against loopback HTTP servers and the in-process emulation. A request
 * waits in line until Process, called by the test or by the worker thread, sends it and hands it
 * back as completed or failed; its callback runs later, when the owner calls RunCompletedCallbacks
 * or RunFailedCallbacks, and may put it back in line. Callbacks write to an Outcomes reached
 * through the request's user data. Two kinds of time are kept apart: retry delays shrink by the
 * steps given to Process, while connect and request limits are measured on a clock the tests can
 * replace.
 */
#include "server/masterRequestQueue.h"

#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "server/masterRequest.h"
#include "server/masterServerCommands.h"
#include "support/applicationLog.h"
#include "support/assertions.h"
#include "support/hangGuard.h"
#include "support/httpResponder.h"
#include "support/loopbackListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The emulation test expects this same key in the local connection's serverStart reply, so the two
// must change together.
const char* const kServerKey = "5271964305117";
const char* const kPlayerKey = "5fd02b61ce83a4f7905dbe1a6c27f348";

// The clock the queue measures its limits on; tests move it by hand.
struct FakeClock
{
    // Atomic because a running worker may read the time while the test thread moves it.
    std::atomic<double> mNow{100.0};
    std::function<double()> Function()
    {
        // The function keeps a pointer to this clock, so the clock must outlive whatever was given
        // the function.
        return [this] { return mNow.load(); };
    }
};

// What the callbacks saw, reached through the requests' user data.
struct Outcomes
{
    // These need no lock even when a worker runs, because callbacks run on the thread that calls
    // the queue's Run methods.
    std::vector<std::string> mCompleted;
    std::vector<std::string> mFailed;
    std::vector<std::string> mReasons;
    NewGameSettings mGame;
    std::vector<NewGameReply> mGameReplies;
};

void ReadNewGame(MasterRequest* request)
{
    Outcomes* outcomes = static_cast<Outcomes*>(request->GetUserData());
    // Besides reading the reply into mGame, TakeNewGameReply puts the request back in line when
    // the reply is unusable; nothing else in this callback asks for a retry.
    outcomes->mGameReplies.push_back(TakeNewGameReply(request, outcomes->mGame));
}

void RecordCompleted(MasterRequest* request)
{
    // The text is copied, since a request that is not retried ends after its callback.
    static_cast<Outcomes*>(request->GetUserData())->mCompleted.push_back(request->GetResponse().GetText());
}

void RecordCompletedOrRetry(MasterRequest* request)
{
    RecordCompleted(request);
    // An error reply also arrives as a completed request, so this callback has to look at the
    // answer to choose between ending the request and sending it again.
    MasterRequest::RetryUnlessSuccess(request);
}

void RecordFailedAndRetry(MasterRequest* request)
{
    Outcomes* outcomes = static_cast<Outcomes*>(request->GetUserData());
    outcomes->mFailed.push_back(request->GetName().GetText());
    outcomes->mReasons.push_back(request->GetFailureReason().GetText());
    // Puts the request back in line, so the pending count is one again after the failure callbacks
    // have run.
    MasterRequest::RetryInTenSeconds(request);
}

void RecordFailedOnly(MasterRequest* request)
{
    // Asks for no retry, which is what lets the request end here.
    Outcomes* outcomes = static_cast<Outcomes*>(request->GetUserData());
    outcomes->mFailed.push_back(request->GetName().GetText());
    outcomes->mReasons.push_back(request->GetFailureReason().GetText());
}

// The request is handed to the queue through Add and is not deleted by the tests; outcomes is only
// pointed at and must still exist when a callback runs. By default an answer ends the request and
// a failure sends it again after ten seconds.
MasterRequest* MakeRequest(const char* name, const char* query, Outcomes* outcomes,
                           MasterRequest::Callback completed = &RecordCompleted,
                           MasterRequest::Callback failed = &RecordFailedAndRetry)
{
    MasterRequest* request = new MasterRequest(name, query);
    request->SetUserData(outcomes);
    request->SetOnCompleted(completed);
    request->SetOnFailed(failed);
    return request;
}

// Runs passes with no time step until the master server's thread has done
// its part: the line is empty and nothing is in flight, as the server
// thread's waits do. The bound only guards against a hang.
template <class F> bool PumpUntil(F passUntilDone)
{
    // The pause of a millisecond between passes lets the other thread work instead of spinning
    // against it.
    return UntilWithinHangGuard(passUntilDone, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

bool PumpUntilIdle(MasterRequestQueue& queue)
{
    return PumpUntil(
        [&]
        {
            // A step of zero leaves retry delays where they are, so a test must let a delay run
            // out before it waits here.
            queue.Process(0.0f);
            // Requests already handed back do not count as work, so their callbacks are still to
            // be run after this returns.
            return !queue.HasWork();
        });
}

// Runs passes until the request in flight has been handed back.
bool PumpUntilHandedBack(MasterRequestQueue& queue)
{
    return PumpUntil(
        [&]
        {
            queue.Process(0.0f);
            // Requests handed back earlier count too, so their callbacks must have been run
            // before; otherwise this is true after the first pass.
            return queue.GetNumCompleted() + queue.GetNumFailed() > 0;
        });
}

// Runs passes until the master server has read count requests (a request
// goes out only while the queue polls its connection).
bool PumpUntilRequests(MasterRequestQueue& queue, HttpResponder& master, size_t count)
{
    return PumpUntil(
        [&]
        {
            queue.Process(0.0f);
            // The count is of all requests since the server started, not of new ones.
            return master.GetQueries().size() >= count;
        });
}

class MasterRequestQueueTest : public ::testing::Test
{
protected:
    void Connect(int port)
    {
        mCommunicator.SetAddress("127.0.0.1", "/master/", port);
        // Both get the same clock: the connect limit is the communicator's, the limit on a whole
        // request is the queue's.
        mCommunicator.SetClock(mClock.Function());
        mQueue.SetClock(mClock.Function());
    }

    // Starts the next request against a port nobody listens on and lets the
    // connect limit pass, so that the connection reports the failure.
    bool FailInTransport()
    {
        // The request has to start before the clock jumps, or its limit would be counted from the
        // later time and not pass.
        mQueue.Process(0.0f);
        // Only the test thread moves the clock, so reading and writing it in two steps loses
        // nothing.
        mClock.mNow = mClock.mNow + MasterServerCommunicator::kConnectTimeout + 1.0;
        return PumpUntilHandedBack(mQueue);
    }

    FakeClock mClock;
    MasterServerCommunicator mCommunicator;
    // Holds a pointer to the communicator, which is therefore declared before it and destroyed
    // after it.
    MasterRequestQueue mQueue{&mCommunicator};
    Outcomes mOutcomes;
};
} // namespace

TEST_F(MasterRequestQueueTest, CommandsReachTheMasterServerAsExactQueries)
{
    HttpResponder master([](const std::string&) { return HttpResponder::Reply{"<success />"}; });
    Connect(master.GetPort());

    Array<uint32_t> players;
    players.Add(3);
    players.Add(5);
    const int guildGameId = 12;
    String queries[7];
    // A null guild game id leaves the parameter out; the next call passes one and gets
    // "&guildGameId=12" at the end.
    BuildServerStartQuery(7, kServerVersionText, nullptr, queries[0]);
    BuildServerStartQuery(7, kServerVersionText, &guildGameId, queries[1]);
    // The builders that take a key report whether they could build the query, so a refusal stops
    // the test before a bad query is sent.
    ASSERT_TRUE(BuildServerNewGameQuery(7, kServerKey, queries[2]));
    ASSERT_TRUE(BuildServerUpdateGameQuery(7, 42, players, kServerKey, queries[3]));
    ASSERT_TRUE(BuildServerGetCharacterQuery(7, 9, kPlayerKey, kServerKey, players, queries[4]));
    ASSERT_TRUE(BuildServerEndGameQuery(7, kServerKey, 42, queries[5]));
    BuildServerShutdownQuery(7, queries[6]);
    for (const String& query : queries)
        mQueue.Add(MakeRequest("command", query.GetText(), &mOutcomes));
    ASSERT_TRUE(PumpUntilIdle(mQueue));

    // In the order the queries were added. Spaces are escaped as %20, while the commas between
    // player ids stay as they are.
    const std::vector<std::string> expected = {
        "command=serverStart&serverId=7&version=v%201.39",
        "command=serverStart&serverId=7&version=v%201.39&guildGameId=12",
        std::string("command=serverNewGame&serverId=7&sessionKey=") + kServerKey,
        std::string("command=serverUpdateGame&serverId=7&gameId=42&players=3,5&status=Server%20Up&sessionKey=") +
            kServerKey,
        std::string("command=serverGetCharacter&serverId=7&characterId=9&playerSessionKey=") + kPlayerKey +
            "&serverSessionKey=" + kServerKey + "&players=3,5",
        std::string("command=serverEndGame&serverId=7&sessionKey=") + kServerKey + "&gameId=42",
        "command=serverShutdown&serverId=7",
    };
    // Comparing the whole list also shows that the line keeps its order and sends nothing twice.
    EXPECT_EQ(master.GetQueries(), expected);

    mQueue.RunCompletedCallbacks();
    EXPECT_EQ(mOutcomes.mCompleted, std::vector<std::string>(7, "<success />"));
    // The queue logs command names, never the queries that carry the keys.
    const std::string log = ReadApplicationLog();
    // Finding this line first proves that the queue did write to the log, so the missing keys
    // below mean something.
    EXPECT_NE(log.find("Server got a response for \"command\" request"), std::string::npos);
    EXPECT_EQ(log.find(kServerKey), std::string::npos);
    EXPECT_EQ(log.find(kPlayerKey), std::string::npos);
}

TEST_F(MasterRequestQueueTest, TransportFailureIsRetriedAfterTenSecondsOfSummedTime)
{
    // The first connection is refused, so the request fails in transport.
    Connect(LoopbackListener::ClosedPort());
    // The default failure callback is the one under test: it records the reason and asks for the
    // ten seconds.
    mQueue.Add(MakeRequest("serverUpdateGame", "command=serverUpdateGame", &mOutcomes));
    ASSERT_TRUE(FailInTransport());
    EXPECT_EQ(mQueue.GetNumFailed(), 1u);
    mQueue.RunFailedCallbacks();
    ASSERT_EQ(mOutcomes.mFailed, std::vector<std::string>{"serverUpdateGame"});
    EXPECT_EQ(mOutcomes.mReasons[0], "Connection timed out (connect)");
    ASSERT_EQ(mQueue.GetNumPending(), 1u);

    HttpResponder master([](const std::string&) { return HttpResponder::Reply{"<success />"}; });
    // The address is changed while the request waits, so the retry goes to a server that listens.
    mCommunicator.SetAddress("127.0.0.1", "/master/", master.GetPort());
    // 19 steps of 0.5 s make 9.5 s. The fake clock stands still meanwhile, so only the summed
    // steps can end the wait.
    for (int i = 0; i < 19; ++i)
        mQueue.Process(0.5f);
    EXPECT_FALSE(mCommunicator.IsBusy()) << "sent after 9.5 s";
    EXPECT_EQ(mQueue.GetNumPending(), 1u);
    // The step that brings the sum to 10 s also sends the request, within the same pass.
    mQueue.Process(0.5f);
    EXPECT_TRUE(mCommunicator.IsBusy()) << "not sent after 10 s";
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    mQueue.RunCompletedCallbacks();
    EXPECT_EQ(mOutcomes.mCompleted, std::vector<std::string>{"<success />"});
    // Only the retry was read by this server; the first attempt never reached it.
    EXPECT_EQ(master.GetQueries().size(), 1u);
}

TEST_F(MasterRequestQueueTest, RefusedReplyIsRetriedAfterThirtySecondsWhileOthersGoPast)
{
    // Counted in the server's handler, which runs on another thread than the test.
    std::atomic<int> served{0};
    HttpResponder master([&](const std::string&)
                         { return HttpResponder::Reply{served++ == 0 ? "<error>busy</error>" : "<success />"}; });
    Connect(master.GetPort());
    mQueue.Add(MakeRequest("serverEndGame", "command=serverEndGame", &mOutcomes, &RecordCompletedOrRetry));
    ASSERT_TRUE(PumpUntilHandedBack(mQueue));
    mQueue.RunCompletedCallbacks();
    // A refusal is an answer, so it comes through the completed callbacks and not the failed ones.
    ASSERT_EQ(mOutcomes.mCompleted, std::vector<std::string>{"<error>busy</error>"});
    ASSERT_EQ(mQueue.GetNumPending(), 1u);

    // A request added behind the one counting down is due at once and goes
    // past it.
    mQueue.Add(MakeRequest("serverGetCharacter", "command=serverGetCharacter", &mOutcomes));
    // 59 steps make 29.5 s, half a second short of the retry. The second request is sent on the
    // way.
    for (int i = 0; i < 59; ++i)
        mQueue.Process(0.5f);
    // Waits for the second request only. PumpUntilIdle would not do here, because the refused
    // request is still in line and zero steps never bring it closer.
    UntilWithinHangGuard([&] { return !mCommunicator.IsBusy(); },
                         [&]
                         {
                             mQueue.Process(0.0f);
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         });
    EXPECT_EQ(master.GetQueries(), (std::vector<std::string>{"command=serverEndGame", "command=serverGetCharacter"}))
        << "retried before 30 s";
    // The last half second makes the 30 s full and the refused request is sent again.
    mQueue.Process(0.5f);
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    mQueue.RunCompletedCallbacks();
    EXPECT_EQ(master.GetQueries(), (std::vector<std::string>{"command=serverEndGame", "command=serverGetCharacter",
                                                             "command=serverEndGame"}));
    EXPECT_EQ(mOutcomes.mCompleted.back(), "<success />");
    EXPECT_EQ(mQueue.GetNumPending(), 0u) << "a success is not retried";
}

namespace
{
// Sends its request once more at once, the first time it is answered.
void RetryOnceAtOnce(MasterRequest* request)
{
    Outcomes* outcomes = static_cast<Outcomes*>(request->GetUserData());
    outcomes->mCompleted.push_back(request->GetName().GetText());
    // The size is taken after the push, so it is 1 for the first answer recorded and larger for
    // every later one.
    if (outcomes->mCompleted.size() == 1)
        request->RetryAfter(0.0f);
}
} // namespace

TEST_F(MasterRequestQueueTest, RetriedRequestGoesToTheFrontOfTheLine)
{
    HttpResponder master([](const std::string&) { return HttpResponder::Reply{"<success />"}; });
    Connect(master.GetPort());
    mQueue.Add(MakeRequest("first", "command=first", &mOutcomes, &RetryOnceAtOnce));
    ASSERT_TRUE(PumpUntilHandedBack(mQueue));
    // Added before the callback of the first has run, so it is already waiting when the first asks
    // to be sent again. The line then goes from "second" to "first", "second".
    mQueue.Add(MakeRequest("second", "command=second", &mOutcomes));
    mQueue.RunCompletedCallbacks();
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    // The callbacks of the last two answers are never run; only the order of sending matters here.
    EXPECT_EQ(master.GetQueries(), (std::vector<std::string>{"command=first", "command=first", "command=second"}));
}

TEST_F(MasterRequestQueueTest, UnusableNewGameIsAskedForAgainAfterThirtySeconds)
{
    std::atomic<int> served{0};
    HttpResponder master(
        [&](const std::string&)
        {
            // The first reply has no id and a port of 0, the second is complete.
            return HttpResponder::Reply{served++ == 0 ? "<success><game map=\"vale\" port=\"0\" /></success>"
                                                      : "<success><game id=\"8\" map=\"vale\" port=\"3170\" "
                                                        "maxNumberOfPlayers=\"16\" /></success>"};
        });
    Connect(master.GetPort());
    mQueue.Add(MakeRequest("serverNewGame", "command=serverNewGame", &mOutcomes, &ReadNewGame));
    ASSERT_TRUE(PumpUntilHandedBack(mQueue));
    mQueue.RunCompletedCallbacks();
    // The answer arrived without trouble in transport; it is its content that makes the reply
    // invalid.
    ASSERT_EQ(mOutcomes.mGameReplies, std::vector<NewGameReply>{NewGameReply::Invalid});
    // 29.5 s, after which the request must still be waiting; one more step makes it 30.
    for (int i = 0; i < 59; ++i)
        mQueue.Process(0.5f);
    EXPECT_FALSE(mCommunicator.IsBusy()) << "asked again before 30 s";
    mQueue.Process(0.5f);
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    mQueue.RunCompletedCallbacks();
    EXPECT_EQ(mOutcomes.mGameReplies, (std::vector<NewGameReply>{NewGameReply::Invalid, NewGameReply::Game}));
    EXPECT_EQ(mOutcomes.mGame.mGameId, 8u);
    // A usable game ends the request, so nothing is left in line.
    EXPECT_FALSE(mQueue.HasWork());
}

TEST_F(MasterRequestQueueTest, SilentMasterFailsTheRequestAtItsLimit)
{
    std::atomic<int> served{0};
    // The second value makes the server keep silent, here for the first request only; the next one
    // gets its answer.
    HttpResponder master([&](const std::string&) { return HttpResponder::Reply{"<success />", served++ == 0}; });
    Connect(master.GetPort());
    mQueue.Add(MakeRequest("serverNewGame", "command=serverNewGame", &mOutcomes, &RecordCompleted, &RecordFailedOnly));
    // The server must have read the request before the clock moves, so that the wait for an answer
    // runs out and not the connect limit.
    ASSERT_TRUE(PumpUntilRequests(mQueue, master, 1));
    // A pass with the clock unmoved must not fail the request, however long the real wait was.
    mQueue.Process(0.0f);
    EXPECT_EQ(mQueue.GetNumFailed(), 0u);
    // The limit is on the clock, not on the summed steps, so half a second past it is enough for
    // one zero step to fail the request.
    mClock.mNow = mClock.mNow + MasterRequestQueue::kDefaultRequestLimit + 0.5;
    mQueue.Process(0.0f);
    mQueue.RunFailedCallbacks();
    EXPECT_EQ(mOutcomes.mReasons, std::vector<std::string>{"Request timed out"});
    EXPECT_FALSE(mQueue.HasWork()) << "a failure callback that does not retry ends the request";

    // The line is free again for the next request.
    mQueue.Add(MakeRequest("serverNewGame", "command=serverNewGame", &mOutcomes));
    // Works only if the timed-out request has also left the connection; otherwise this one could
    // not be sent.
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    mQueue.RunCompletedCallbacks();
    EXPECT_EQ(mOutcomes.mCompleted, std::vector<std::string>{"<success />"});
}

TEST_F(MasterRequestQueueTest, ShutdownDoesNotWaitPastItsCapsForASilentMaster)
{
    HttpResponder master([](const std::string&) { return HttpResponder::Reply{"", true}; });
    Connect(master.GetPort());
    mQueue.Add(MakeRequest("serverUpdateGame", "command=serverUpdateGame", &mOutcomes));
    mQueue.Add(MakeRequest("serverGetCharacter", "command=serverGetCharacter", &mOutcomes));
    ASSERT_TRUE(mQueue.Start());
    // Once one request has been read, the first is in flight and the second waits behind it, the
    // two states Cancel has to clear.
    ASSERT_TRUE(master.WaitForRequests(1));

    // Cancel stops the worker and drops the request in flight and the one
    // waiting, without a callback for either.
    mQueue.Cancel();
    EXPECT_FALSE(mQueue.IsWorkerRunning());
    EXPECT_FALSE(mQueue.HasWork());
    EXPECT_FALSE(mCommunicator.IsBusy());
    // Both are run to show that neither request was handed back: a dropped one would otherwise
    // appear in one of the lists.
    mQueue.RunCompletedCallbacks();
    mQueue.RunFailedCallbacks();
    EXPECT_TRUE(mOutcomes.mCompleted.empty());
    EXPECT_TRUE(mOutcomes.mFailed.empty());

    // The last words go out directly and give up at their cap: here the clock
    // moves a tenth of a second with every look at it.
    MasterRequestQueue capped(&mCommunicator);
    std::atomic<double> now{0.0};
    // About fifty looks reach the cap of 5 s, whatever the machine's speed. The communicator keeps
    // the fixture's clock, which stands still, so the timeout can only come from the queue's cap.
    capped.SetClock([&] { return now = now + 0.1; });
    String response;
    String error;
    EXPECT_FALSE(capped.SendNow("command=serverShutdown&serverId=7", nullptr, response, error, 5.0));
    EXPECT_STREQ(error.GetText(), "Request timed out");
    // The second request this server reads: the one that was waiting when Cancel came was never
    // sent.
    ASSERT_TRUE(master.WaitForRequests(2));
    EXPECT_EQ(master.GetQueries().back(), "command=serverShutdown&serverId=7");
    // Giving up also frees the connection, although the server never answered.
    EXPECT_FALSE(mCommunicator.IsBusy());
}

TEST_F(MasterRequestQueueTest, WorkerSendsTheLineAndCallbacksRunOnTheOwner)
{
    // Each answer repeats its query, so the results show which request each belongs to.
    HttpResponder master([](const std::string& query)
                         { return HttpResponder::Reply{"<success>" + query + "</success>"}; });
    Connect(master.GetPort());
    // Done before Start, while no worker is using the clock.
    mQueue.SetClock(nullptr);
    ASSERT_TRUE(mQueue.Start());
    mQueue.Add(MakeRequest("serverStart", "command=serverStart", &mOutcomes));
    mQueue.Add(MakeRequest("serverNewGame", "command=serverNewGame", &mOutcomes));
    ASSERT_TRUE(master.WaitForRequests(2));
    // Only watches the count; the passes are the worker's now, so the test does not call Process.
    UntilWithinHangGuard([&] { return mQueue.GetNumCompleted() >= 2; });
    EXPECT_TRUE(mOutcomes.mCompleted.empty()) << "callbacks wait for the owner";
    // Answers already handed back outlast the worker, and their callbacks run below on this
    // thread.
    EXPECT_TRUE(mQueue.Stop());
    mQueue.RunCompletedCallbacks();
    EXPECT_EQ(mOutcomes.mCompleted, (std::vector<std::string>{"<success>command=serverStart</success>",
                                                              "<success>command=serverNewGame</success>"}));
}

TEST_F(MasterRequestQueueTest, OnlyTheNewestGameUpdateWaits)
{
    HttpResponder master([](const std::string&) { return HttpResponder::Reply{"<success />"}; });
    Connect(master.GetPort());
    Array<uint32_t> players;
    // Adds reports with players 1, then 1,2, then 1,2,3. No pass runs in between, so none is in
    // flight and each new report replaces the one waiting.
    for (uint32_t id = 1; id <= 3; ++id)
    {
        players.Add(id);
        String query;
        ASSERT_TRUE(BuildServerUpdateGameQuery(7, 42, players, kServerKey, query));
        mQueue.Add(NewMasterRequest(MasterCommand::ServerUpdateGame, query.GetText()));
    }
    mQueue.Add(NewMasterRequest(MasterCommand::ServerEndGame, "command=serverEndGame"));
    // One update and the end of the game: a request with another command is not replaced.
    EXPECT_EQ(mQueue.GetNumPending(), 2u);
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    const std::vector<std::string> queries = master.GetQueries();
    ASSERT_EQ(queries.size(), 2u);
    // The "&" on both sides makes sure that this is the whole list and not part of a longer one.
    EXPECT_NE(queries[0].find("&players=1,2,3&"), std::string::npos) << queries[0];
    EXPECT_EQ(queries[1], "command=serverEndGame");
}

TEST_F(MasterRequestQueueTest, GameUpdateIsRetriedUntilANewerOneWaits)
{
    Connect(LoopbackListener::ClosedPort());
    // Made by NewMasterRequest and given no callbacks by the test, so the retry comes from what
    // the request brings with it.
    mQueue.Add(NewMasterRequest(MasterCommand::ServerUpdateGame, "command=serverUpdateGame&gameId=1"));
    ASSERT_TRUE(FailInTransport());
    mQueue.RunFailedCallbacks();
    EXPECT_EQ(mQueue.GetNumPending(), 1u) << "retried although nobody reads its answer";

    // 20 steps of 0.5 s are the 10 s of the delay; the last of them takes the request out of line
    // and sends it.
    for (int i = 0; i < 20; ++i)
        mQueue.Process(0.5f);
    EXPECT_EQ(mQueue.GetNumPending(), 0u) << "not sent again after 10 s";
    ASSERT_TRUE(FailInTransport());
    // A newer report arrives while the old one waits for its failure
    // callback: the old one is dropped rather than sent again.
    mQueue.Add(NewMasterRequest(MasterCommand::ServerUpdateGame, "command=serverUpdateGame&gameId=2"));
    mQueue.RunFailedCallbacks();
    // The one left is the newer report, as the query that reaches the server below shows.
    EXPECT_EQ(mQueue.GetNumPending(), 1u);

    HttpResponder master([](const std::string&) { return HttpResponder::Reply{"<success />"}; });
    mCommunicator.SetAddress("127.0.0.1", "/master/", master.GetPort());
    ASSERT_TRUE(PumpUntilIdle(mQueue));
    EXPECT_EQ(master.GetQueries(), std::vector<std::string>{"command=serverUpdateGame&gameId=2"});
}

namespace
{
// Records the query, and sends every request a second time once.
void RecordQueryAndRetryOnce(MasterRequest* request)
{
    Outcomes* outcomes = static_cast<Outcomes*>(request->GetUserData());
    const std::string query = request->GetQuery().GetText();
    // Looked up before the push, since afterwards the query would always be found. It tells
    // requests apart by their text, so each needs its own query: "gameId=3" is found 0 times and
    // sent again, then found once and ended.
    const bool first = std::count(outcomes->mCompleted.begin(), outcomes->mCompleted.end(), query) == 0;
    outcomes->mCompleted.push_back(query);
    if (first)
        request->RetryAfter(0.0f);
}
} // namespace

TEST(MasterRequestQueueOffline, EveryRequestEndsOnceWhileTheWorkerRuns)
{
    // The owner adds and retries requests while the worker hands answers
    // back: none may be lost, doubled or freed twice on the way.
    LocalMasterServerConnection connection;
    // The connection answers within the process, so no server or port is needed.
    MasterRequestQueue queue(&connection);
    Outcomes outcomes;
    ASSERT_TRUE(queue.Start());
    constexpr int kRequests = 20;
    for (int i = 0; i < kRequests; ++i)
    {
        const std::string query = "command=serverEndGame&gameId=" + std::to_string(i);
        queue.Add(MakeRequest("serverEndGame", query.c_str(), &outcomes, &RecordQueryAndRetryOnce));
        // Runs callbacks after requests 0, 5, 10 and 15, so that retries enter the line while new
        // requests are still being added.
        if (i % 5 == 0)
            queue.RunCompletedCallbacks();
    }
    // 20 requests answered twice make 40 entries. The list can be read here because its callbacks
    // run on this same thread.
    UntilWithinHangGuard([&] { return outcomes.mCompleted.size() >= 2 * kRequests; },
                         [&]
                         {
                             queue.RunCompletedCallbacks();
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         });
    EXPECT_TRUE(queue.Stop());
    std::vector<std::string> completed = outcomes.mCompleted;
    // How retries and new requests mix depends on the worker's timing, so only the set of answers
    // is compared and not their order.
    std::sort(completed.begin(), completed.end());
    std::vector<std::string> expected;
    for (int i = 0; i < kRequests; ++i)
    {
        expected.push_back("command=serverEndGame&gameId=" + std::to_string(i));
        // Once for the first answer and once for the retry.
        expected.push_back(expected.back());
    }
    // Sorting is by text, which puts "gameId=10" before "gameId=2", so the expected list needs it
    // too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(completed, expected);
    EXPECT_FALSE(queue.HasWork());
    EXPECT_EQ(queue.GetNumFailed(), 0u);
}

TEST(MasterRequestQueueOffline, EmulationAnswersTheServerCommands)
{
    // The configuration is static and shared by all local connections, so it is reset before the
    // test sets its own values and again at the end.
    LocalMasterServerConnection::ResetConfiguration();
    LocalMasterServerConnection::SetMapCycle("vale");
    LocalMasterServerConnection::SetUseBotsUpTo(6);
    LocalMasterServerConnection::SetBotHandicap(100);
    LocalMasterServerConnection connection;
    MasterRequestQueue queue(&connection);
    Outcomes outcomes;

    String query;
    BuildServerStartQuery(0, kServerVersionText, nullptr, query);
    queue.Add(MakeRequest("serverStart", query.GetText(), &outcomes));
    ASSERT_TRUE(PumpUntilIdle(queue));
    queue.RunCompletedCallbacks();
    ASSERT_EQ(outcomes.mCompleted.size(), 1u);
    String sessionKey;
    // The key is taken from the reply and passed to the next command, as in a real start.
    ASSERT_TRUE(ReadServerStartReply(outcomes.mCompleted[0].c_str(), sessionKey));
    EXPECT_STREQ(sessionKey.GetText(), kServerKey);

    ASSERT_TRUE(BuildServerNewGameQuery(0, sessionKey.GetText(), query));
    queue.Add(MakeRequest("serverNewGame", query.GetText(), &outcomes));
    ASSERT_TRUE(PumpUntilIdle(queue));
    queue.RunCompletedCallbacks();
    ASSERT_EQ(outcomes.mCompleted.size(), 2u);
    NewGameSettings settings;
    // Map, bots and handicap repeat what was set above; the 16 players and the port were not set
    // here and are the emulation's own.
    ASSERT_EQ(ReadNewGameReply(outcomes.mCompleted[1].c_str(), settings), NewGameReply::Game);
    EXPECT_STREQ(settings.mMapName.GetText(), "vale");
    EXPECT_EQ(settings.mMaxPlayers, 16);
    EXPECT_EQ(settings.mPort, 3170);
    EXPECT_EQ(settings.mUseBotsUpTo, 6);
    EXPECT_EQ(settings.mBotHandicap, 100);

    String response;
    String error;
    BuildServerShutdownQuery(0, query);
    // SendNow goes past the line and the callbacks: the answer is in response when it returns.
    EXPECT_TRUE(queue.SendNow(query.GetText(), nullptr, response, error));
    EXPECT_STREQ(response.GetText(), "<success />");
    LocalMasterServerConnection::ResetConfiguration();
}

TEST(MasterRequestDeathTest, RetryOutsideItsCallbackIsAProgrammingError)
{
    // Without assertions the call would not end the process, and there would be no death to
    // expect.
    SKIP_WITHOUT_ASSERTIONS();
    // Outside a callback the request may be on the worker's side, where
    // putting it back in line would race with the worker.
    LocalMasterServerConnection connection;
    MasterRequestQueue queue(&connection);
    MasterRequest* request = new MasterRequest("serverStart", "command=serverStart");
    // The queue has the request from here on. No pass is run, so it is still waiting in line,
    // outside any callback.
    queue.Add(request);
    // The statement runs in a child process, so the queue in this one is left as it was; the text
    // is matched against what the child writes to stderr.
    EXPECT_DEATH(request->RetryAfter(10.0f), "sent again only from one of its callbacks");
}
