// Drag and drop between controls: the events in their order, the targets'
// answers, the cursor, the threshold of a drag that is not immediate, and
// Escape.
#include "tests/platform/ui/FormFixture.h"

#include <QApplication>
#include <QCursor>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Sets up a source, two targets that differ only in the answer of their OnDragOver, and a fourth
// control with no drag handlers at all. Every handler writes one line into log, so a test can
// check the whole order of drag events in one comparison.
class DragTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    source = Make<TCustomControl>(10, 10, 40, 30);
    // The drag object passed by reference is left as it was handed in; only
    // TheDragObjectOfOnStartDragIsTheSource puts its own object there.
    source->OnStartDrag = [this](TObject* s, TDragObject*&) { Log(s, "start"); };
    source->OnEndDrag = [this](TObject* s, TObject* target, int x, int y) {
      Log(s, "end " + Name(target) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    // Logging the press lets AnAutomaticDragDropsOnATargetThatAccepts show that an automatic drag
    // brings no mouse-down event.
    source->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) {
      Log(s, "down");
    };
    accepting = Make<TCustomControl>(100, 10, 80, 60);
    refusing = Make<TCustomControl>(100, 100, 80, 60);
    for (TCustomControl* target : {accepting, refusing}) {
      target->OnDragOver = [this](TObject* s, TObject* src, int, int, TDragState state,
                                  bool& accept) {
        // The table is indexed by the TDragState value, so it relies on enter, leave and move
        // being 0, 1 and 2 in that order; Arm uses the same table.
        static const char* const states[] = {"enter", "leave", "move"};
        Log(s, std::string("over ") + states[state] + " from " + Name(src));
        // Both targets share this handler, and only the one stored in accepting says yes. The
        // other one therefore gets the forbidden cursor, and a release over it ends with "end
        // none".
        accept = s == accepting;
      };
      target->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) {
        Log(s, "drop " + Name(src) + " " + std::to_string(x) + "," + std::to_string(y));
      };
    }
    plain = Make<TCustomControl>(200, 10, 60, 60);
  }

  // Maps an object back to its role by pointer identity. Once a test resets a member to nullptr,
  // that object can no longer match it, and any control made later, such as other, reads as
  // "other".
  std::string Name(TObject* o) const {
    if (o == nullptr)
      return "none";
    if (o == source)
      return "source";
    if (o == accepting)
      return "accepting";
    if (o == refusing)
      return "refusing";
    return "other";
  }
  void Log(TObject* who, const std::string& what) { log.push_back(Name(who) + ": " + what); }

  // The cursor the toolkit shows; ArrowCursor when the windows' own.
  static Qt::CursorShape CursorShown() {
    // overrideCursor gives null when no override is set, and that case is reported as the arrow.
    const QCursor* c = QApplication::overrideCursor();
    return c != nullptr ? c->shape() : Qt::ArrowCursor;
  }

  // Raw pointers to controls made by Make. A test that deletes one sets it to nullptr, so Name,
  // Control and the checks no longer compare against a dead pointer.
  TCustomControl* source = nullptr;
  TCustomControl* accepting = nullptr;
  TCustomControl* refusing = nullptr;
  TCustomControl* plain = nullptr;
  std::vector<std::string> log;
};

TEST_F(DragTest, AnAutomaticDragDropsOnATargetThatAccepts) {
  source->SetDragMode(dmAutomatic);
  source->SetDragCursor(crHandPoint);
  // The pointer is placed on the source before the press, so the press does not also come with a
  // move onto it.
  SimulateMouseMove(At(source, 5, 5));
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  EXPECT_TRUE(source->Dragging()) << "at once, on the press";
  SimulateMouseMove(At(plain, 10, 10));
  // plain has no OnDragOver, so it counts as a refusal even though no handler says no.
  EXPECT_EQ(CursorShown(), Qt::ForbiddenCursor) << "a control without OnDragOver refuses";
  SimulateMouseMove(At(accepting, 10, 10));
  EXPECT_EQ(CursorShown(), Qt::PointingHandCursor) << "the source's drag cursor over a taker";
  SimulateMouseMove(At(accepting, 20, 12));
  SimulateMouseUp(At(accepting, 20, 12), mbLeft);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(CursorShown(), Qt::ArrowCursor);
  // Leave reaches the target before the drop. The drop and the end both carry 20,12, the offsets
  // given to At inside the target, not screen coordinates.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "source: start", "accepting: over enter from source",
                     "accepting: over move from source", "accepting: over leave from source",
                     "accepting: drop source 20,12", "source: end accepting 20,12"}))
      << "no mouse-down of an automatic drag";
}

TEST_F(DragTest, ARefusalOrEscapeEndsWithNoTarget) {
  source->SetDragMode(dmAutomatic);
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  SimulateMouseMove(At(refusing, 10, 10));
  EXPECT_EQ(CursorShown(), Qt::ForbiddenCursor);
  SimulateMouseUp(At(refusing, 10, 10), mbLeft);
  // With no target accepting, the end reports no target and the point 0,0.
  EXPECT_EQ(log,
            (std::vector<std::string>{"source: start", "refusing: over enter from source",
                                      "refusing: over leave from source", "source: end none 0,0"}));

  log.clear();
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  SimulateMouseMove(At(accepting, 10, 10));
  // Escape cancels the drag while it is over a target that accepts; the release afterwards must
  // produce neither a drop nor a second end.
  SimulateKey(VK_ESCAPE, {}, '\x1b');
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(CursorShown(), Qt::ArrowCursor);
  SimulateMouseUp(At(accepting, 10, 10), mbLeft);
  EXPECT_EQ(log,
            (std::vector<std::string>{"source: start", "accepting: over enter from source",
                                      "accepting: over leave from source", "source: end none 0,0"}))
      << "cancelled: no drop, and the release after it is no drop either";
}

// A drag begun by hand and not at once waits for the pointer to pass the
// threshold; released before that, it is no drag.
TEST_F(DragTest, AManualDragWaitsForItsThreshold) {
  // Replaces the fixture's mouse-down handler. This drag starts by hand, not at once, with a
  // threshold of 10 passed to BeginDrag.
  source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
    Log(source, "down");
    source->BeginDrag(false, 10);
  };
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  // Moves 9 pixels right, from 5 to 14, which is one short of the threshold of 10.
  SimulateMouseMove(At(source, 14, 5));
  EXPECT_TRUE(source->Dragging());
  EXPECT_EQ(log, (std::vector<std::string>{"source: down", "source: start"}))
      << "below the threshold";
  SimulateMouseUp(At(source, 14, 5), mbLeft);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log.back(), "source: end none 0,0");

  log.clear();
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  // Moves 11 pixels down, from 5 to 16, which passes the threshold; then the pointer goes over the
  // accepting target.
  SimulateMouseMove(At(source, 5, 16));
  SimulateMouseMove(At(accepting, 3, 4));
  // EndDrag(true) ends the drag as a drop on the target under the pointer, and the log shows this
  // before any release comes.
  source->EndDrag(true);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "source: down", "source: start", "accepting: over enter from source",
                     "accepting: over leave from source", "accepting: drop source 3,4",
                     "source: end accepting 3,4"}));
  SimulateMouseUp(At(accepting, 3, 4), mbLeft);
}

// OnStartDrag may hand its own drag object; the targets see it as the
// source, and its cursor shows.
TEST_F(DragTest, TheDragObjectOfOnStartDragIsTheSource) {
  // The cursor depends only on Accepted: a cross over a target that accepts, crNo elsewhere. card
  // lives on the stack for the whole test.
  struct TCardObject : public TDragObject {
    TCursor GetDragCursor(bool Accepted, int, int) override { return Accepted ? crCross : crNo; }
  } card;
  // Replaces the logging start handler. The object written through the reference is what targets
  // then receive as the source.
  source->OnStartDrag = [&](TObject*, TDragObject*& object) { object = &card; };
  TObject* seen = nullptr;
  accepting->OnDragDrop = [&](TObject*, TObject* src, int, int) { seen = src; };
  source->SetDragMode(dmAutomatic);
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  SimulateMouseMove(At(accepting, 10, 10));
  // The cross comes from the card's GetDragCursor; this source has no drag cursor of its own set.
  EXPECT_EQ(CursorShown(), Qt::CrossCursor);
  SimulateMouseUp(At(accepting, 10, 10), mbLeft);
  EXPECT_EQ(seen, &card);
}

// A target or a source freed during the drag is forgotten.
TEST_F(DragTest, AControlFreedMidDragIsForgotten) {
  source->SetDragMode(dmAutomatic);
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  SimulateMouseMove(At(refusing, 10, 10));
  // Deleted while the pointer is over it; the member is cleared so Name cannot match the freed
  // pointer.
  delete refusing;
  refusing = nullptr;
  SimulateMouseMove(At(accepting, 10, 10));
  // The source goes while it is still dragging, so the cursor must be back to the arrow.
  delete source;
  source = nullptr;
  EXPECT_EQ(CursorShown(), Qt::ArrowCursor);
  SimulateMouseUp(At(accepting, 10, 10), mbLeft);
  // Nothing after the enter on accepting: no leave, drop or end, because the source is gone.
  EXPECT_EQ(log.back(), "accepting: over enter from source");
}

// A handler that frees a control of the drag, its own or another: the freed
// control is neither asked nor told anything more, the drag ends where it
// stands, and the next drag starts clean. A target that goes while the drop
// is still to be told leaves the source with no target to hear of.
enum TRole { Source, Accepting, Refusing };

// One parameter row: whose handler frees which control, at which drag event, and how much of the
// full log is still expected.
struct TFreeCase {
  const char* Name;
  TRole Handler;    // whose handler frees
  const char* When; // "enter", "leave", "move", "drop" or "end"
  TRole Victim;
  // Heard is the length of the leading part of the test's whole list. When EndsWithNoTarget is
  // set, "source: end none 0,0" is added after that part.
  size_t Heard; // how much of the whole drag's log still happens
  bool EndsWithNoTarget;
};

class DragFreeTest : public DragTest, public testing::WithParamInterface<TFreeCase> {
protected:
  // Returns a reference to the member, so Free can clear the same pointer the fixture holds.
  TCustomControl*& Control(TRole Role) {
    switch (Role) {
    case Source:
      return source;
    case Accepting:
      return accepting;
    default:
      return refusing;
    }
  }

  // Frees the victim as the last thing its caller does: the handler being
  // run may be the victim's own.
  void Free(TRole Victim) {
    // The member is cleared before delete, so from then on Name and Control never see the freed
    // pointer.
    TCustomControl* doomed = Control(Victim);
    Control(Victim) = nullptr;
    delete doomed;
  }

  // Wraps the handler already installed. The old, logging handler runs first and the control is
  // freed after it, so the freeing event itself still appears in the log.
  void Arm(const TFreeCase& c) {
    TCustomControl* handler = Control(c.Handler);
    const std::string when = c.When;
    const TRole victim = c.Victim;
    if (when == "drop") {
      // old is a copy of the previous handler made at the moment of capture, so replacing the
      // member does not make the wrapper call itself.
      handler->OnDragDrop = [this, old = handler->OnDragDrop, victim](TObject* s, TObject* src,
                                                                      int x, int y) {
        old(s, src, x, y);
        Free(victim);
      };
    } else if (when == "end") {
      handler->OnEndDrag = [this, old = handler->OnEndDrag, victim](TObject* s, TObject* t, int x,
                                                                    int y) {
        old(s, t, x, y);
        Free(victim);
      };
    } else {
      static const char* const states[] = {"enter", "leave", "move"};
      handler->OnDragOver = [this, old = handler->OnDragOver, victim,
                             when](TObject* s, TObject* src, int x, int y, TDragState state,
                                   bool& accept) {
        old(s, src, x, y, state, accept);
        // Frees only on the one state named in the case; the other over-events pass through
        // untouched.
        if (when == states[state])
          Free(victim);
      };
    }
  }
};

TEST_P(DragFreeTest, AControlFreedInAHandlerIsForgottenAtOnce) {
  const TFreeCase& c = GetParam();
  Arm(c);
  source->SetDragMode(dmAutomatic);
  SimulateMouseDown(At(source, 5, 5), mbLeft);
  // The path goes into refusing first, then enters accepting, moves inside it and is released
  // there; this yields the eight entries of whole.
  SimulateMouseMove(At(refusing, 10, 10));
  const TPoint drop = At(accepting, 20, 12);
  SimulateMouseMove(At(accepting, 10, 10));
  SimulateMouseMove(drop);
  SimulateMouseUp(drop, mbLeft);

  const std::vector<std::string> whole = {"source: start",
                                          "refusing: over enter from source",
                                          "refusing: over leave from source",
                                          "accepting: over enter from source",
                                          "accepting: over move from source",
                                          "accepting: over leave from source",
                                          "accepting: drop source 20,12",
                                          "source: end accepting 20,12"};
  // For example, LeaveOfTheDropFreesTheTarget has Heard 6, which keeps entries from start through
  // "accepting: over leave". EndsWithNoTarget then adds "end none", because the drop is never
  // told.
  std::vector<std::string> heard(whole.begin(), whole.begin() + static_cast<long>(c.Heard));
  if (c.EndsWithNoTarget)
    heard.push_back("source: end none 0,0");
  EXPECT_EQ(log, heard);
  EXPECT_EQ(Control(c.Victim), nullptr);
  // The case may have freed the source itself, so a null source is allowed here.
  EXPECT_TRUE(source == nullptr || !source->Dragging());
  EXPECT_EQ(CursorShown(), Qt::ArrowCursor);

  // Nothing of the ended drag is left over to the next: no stale target is
  // told it was left, and the new one is asked about the new source.
  log.clear();
  // A fresh control starts a second drag, to show that nothing of the ended drag is carried over.
  // Name reports it as "other".
  auto* other = Make<TCustomControl>(200, 100, 40, 30);
  other->SetDragMode(dmAutomatic);
  other->OnEndDrag = [this](TObject* s, TObject* target, int x, int y) {
    Log(s, "end " + Name(target) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  SimulateMouseDown(At(other, 5, 5), mbLeft);
  // refusing is never a victim in these cases, so it is still there to be asked.
  SimulateMouseMove(At(refusing, 10, 10));
  SimulateMouseUp(At(refusing, 10, 10), mbLeft);
  EXPECT_EQ(log,
            (std::vector<std::string>{"refusing: over enter from other",
                                      "refusing: over leave from other", "other: end none 0,0"}));
}

// Each case is named by its Name field. EndFreesTheSource keeps all 8 entries and adds no extra
// end, because the end was already heard before the source was freed.
INSTANTIATE_TEST_SUITE_P(
    Handlers, DragFreeTest,
    testing::Values(TFreeCase{"DropBinsTheSource", Accepting, "drop", Source, 7, false},
                    TFreeCase{"DropFreesTheTarget", Accepting, "drop", Accepting, 7, true},
                    TFreeCase{"LeaveOfTheDropFreesTheTarget", Accepting, "leave", Accepting, 6,
                              true},
                    TFreeCase{"LeaveOfTheDropFreesTheSource", Accepting, "leave", Source, 6, false},
                    TFreeCase{"LeaveOfAMoveFreesTheSource", Refusing, "leave", Source, 3, false},
                    TFreeCase{"LeaveOfAMoveFreesTheNewTarget", Refusing, "leave", Accepting, 3,
                              true},
                    TFreeCase{"EnterFreesTheSource", Accepting, "enter", Source, 4, false},
                    TFreeCase{"EnterFreesTheTarget", Accepting, "enter", Accepting, 4, true},
                    TFreeCase{"MoveFreesTheTarget", Accepting, "move", Accepting, 5, true},
                    TFreeCase{"EndFreesTheSource", Source, "end", Source, 8, false}),
    [](const testing::TestParamInfo<TFreeCase>& info) { return std::string(info.param.Name); });

} // namespace
