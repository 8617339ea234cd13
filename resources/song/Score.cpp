// "First Light": the song the reader plays. A minor, 150 BPM, rows of a sixteenth note (0.1 s),
// bars of 16 rows, patterns of four bars. The intro plays once; the loop starts at the build bar
// whose snare roll ends on row 15 of song position 1, where the reader reveals its document,
// and drops into the groove on row 16.
#include "Score.h"

namespace song {
namespace {

const TrackStyle tracks[trackCount] = {
    // name, instrument, drums, panning, volume
    {"kick", Kick, true, -1, 52},
    {"snare", Snare, true, -1, 50},
    {"hat", ClosedHat, true, -1, 46},
    {"bass", Bass, false, -1, 42},
    {"lead", Lead, false, -1, 50},
    {"echo", Lead, false, 0xB0, 18},  // the lead three rows late on the right, or the plucked arpeggios
    {"pad low", Pad, false, 0x50, 24},
    {"pad high", Pad, false, 0xB0, 24},
};

// Drums: one character per row (Notation.h). Tones: one token per row, missing rows are empty.
// clang-format off
const Phrase phrases[] = {
    {"kickFour", "x...x...x...x..."},
    {"kickHalf", "x.......x......."},
    {"kickBuild", "x...x...x...x.x."},
    {"kickFill", "x...x...x...x..x"},
    {"kickBreak", "x.......x...x.x."},

    {"snareBack", "....x.......x..."},
    {"snareGhost", "....x..g.g..x..g"},
    {"snareRoll", "2.3.4.4.5.5.rrRR"},
    {"snareFill", "....x.....x.xxRR"},
    {"snareBreak", "....x.......rrRR"},

    {"hatSoft", "..g...g...g...g."},
    {"hatCrash", "C.......x.x.O.x."},
    {"hatDrive", "g.x.g.O.g.x.g.O."},
    {"hatSixteen", "x.o.x.O.x.o.xoO."},
    {"hatBreak", "....g.......g..."},

    //                 0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
    {"bassRollA", "^^^ A-2 A-2 A-2 ^^^ A-2 A-2 A-2 ^^^ A-2 A-2 A-2 ^^^ A-2 A-3 A-2"},
    {"bassRollF", "^^^ F-2 F-2 F-2 ^^^ F-2 F-2 F-2 ^^^ F-2 F-2 F-2 ^^^ F-2 F-3 F-2"},
    {"bassRollC", "^^^ C-2 C-2 C-2 ^^^ C-2 C-2 C-2 ^^^ C-2 C-2 C-2 ^^^ C-2 C-3 C-2"},
    {"bassRollG", "^^^ G-2 G-2 G-2 ^^^ G-2 G-2 G-2 ^^^ G-2 G-2 G-2 ^^^ G-2 G-3 B-2"},
    {"bassBuildE", "E-2v12 E-2v14 E-2v16 E-2v18 E-2v20 E-2v22 E-2v24 E-2v26 "
                   "E-2v28 E-2v30 E-2v32 E-2v34 E-2v36 E-2v38 E-2v40 E-2v42"},
    {"bassBounceF", "F-2 ... F-3 ... F-2 ... F-3 ... F-2 ... F-3 ... F-2 ... F-3 E-3"},
    {"bassBounceG", "G-2 ... G-3 ... G-2 ... G-3 ... G-2 ... G-3 ... G-2 ... G-3 F#3"},
    {"bassBounceE", "E-2 ... E-3 ... E-2 ... E-3 ... E-2 ... E-3 ... E-2 ... E-3 D-3"},
    {"bassBounceA", "A-2 ... A-3 ... A-2 ... A-3 ... A-2 ... A-3 ... A-2 ... G-2 ..."},
    {"bassBounceC", "C-2 ... C-3 ... C-2 ... C-3 ... C-2 ... C-3 ... C-2 ... B-2 ..."},

    // The hook, and its answer on the repeat.
    {"hookAm", "E-5 ... ... E-5 ... ... G-5 ... A-5 ... ... ... G-5 ... E-5 ..."},
    {"hookF", "F-5 ... ... ... ... ... E-5 ... C-5 ... ... ... ... ... A-4 ..."},
    {"hookC", "E-5 ... ... E-5 ... ... G-5 ... C-6 ... ... ... B-5 ... G-5 ..."},
    {"hookG", "D-6 ... ... ... ... ... C-6 ... B-5 ... ... ... G-5 ... ... ..."},
    {"hookGLast", "D-6 ... ... ... ... ... C-6 ... B-5 ... ... ... G-5 ... ... ==="},  // before the build
    {"answerF", "F-5 ... ... ... ... ... E-5 ... C-5 ... ... ... D-5 ... E-5 ..."},
    {"answerC", "G-5 ... ... E-5 ... ... C-5 ... D-5 ... ... ... E-5 ... D-5 ..."},
    {"answerG", "B-4 ... ... ... ... ... C-5 ... D-5 ... ... ... ...:A01 ...:A01 ...:A01 ...:A01"},

    // The middle section: the same rhythm a fourth higher, a held note with a widening vibrato,
    // and a fall into the breakdown by tone portamento.
    {"middleF", "A-5 ... ... C-6 ... ... A-5 ... G-5 ... ... F-5 ... ... G-5 ..."},
    {"middleG", "A-5 ... ... B-5 ... ... D-6 ... B-5 ... ... ... ... ... ... ..."},
    {"middleEm", "G-5 ... ... B-5 ... ... G-5 ... E-5 ... ... D-5 ... ... E-5 ..."},
    {"middleAm", "E-5 ... ... ... ...:424 ...:435 ...:446 ...:447 ...:447 ...:447 ...:447 ...:447 === ... ... ..."},
    {"middleG2", "A-5 ... ... B-5 ... ... D-6 ... E-6 ... ... D-6 ... ... B-5 ..."},
    {"middleC", "C-6 ... ... ... ... ... G-5 ... E-5 ... ... G-5 ... ... C-6 ..."},
    {"middleE", "B-5 ... ... ... ... ... G#5 ... ... ... ... ... E-5:306 ...:300 ...:300 ==="},

    // A third (or so) under the hook, for its last round.
    {"harmonyAm", "C-5 ... ... C-5 ... ... E-5 ... E-5 ... ... ... E-5 ... C-5 ..."},
    {"harmonyF", "C-5 ... ... ... ... ... C-5 ... A-4 ... ... ... ... ... F-4 ..."},
    {"harmonyC", "C-5 ... ... C-5 ... ... E-5 ... G-5 ... ... ... G-5 ... E-5 ..."},
    {"harmonyG", "B-5 ... ... ... ... ... A-5 ... G-5 ... ... ... D-5 ... ... ..."},

    {"arpAm", "A-4 C-5 E-5 A-5 E-5 C-5 A-4 C-5 E-5 A-5 C-6 A-5 E-5 C-5 E-5 A-5", Pluck},
    {"arpF", "F-4 A-4 C-5 F-5 C-5 A-4 F-4 A-4 C-5 F-5 A-5 F-5 C-5 A-4 C-5 F-5", Pluck},
    {"arpC", "C-5 E-5 G-5 C-6 G-5 E-5 C-5 E-5 G-5 C-6 E-6 C-6 G-5 E-5 G-5 C-6", Pluck},
    {"arpG", "G-4 B-4 D-5 G-5 D-5 B-4 G-4 B-4 D-5 G-5 B-5 G-5 D-5 B-4 D-5 G-5", Pluck},
    {"arpE", "E-4 G#4 B-4 E-5 G#4 B-4 E-5 G#5 B-4 E-5 G#5 B-5 E-5 G#5 B-5 E-6", Pluck},
};
// clang-format on

// Bar entries: a phrase, "-" (nothing), "echo" (the lead three rows late), or a note held from
// the bar's first row. "@n" sets the volume (0..64) from that entry on, within the pattern.
const PatternText patterns[] = {
    {"intro (Am F C G)",
     {
         "-              -              -              kickHalf@40",
         "-              -              -              -",
         "-              -              hatSoft@26     hatSoft@34",
         "-              -              C-2@34         G-2",
         "-              -              -              -",
         "arpAm@18       arpF@22        arpC@26        arpG@30",
         "C-4@18         -              -              B-3",
         "E-4@18         F-4            E-4            D-4",
     }},
    {"build and drop (E Am F G)",
     {
         "kickBuild      kickFour       kickFour       kickFour",
         "snareRoll      snareBack      snareBack      snareFill",
         "-              hatCrash       hatDrive       hatDrive",
         "bassBuildE     bassRollA      bassRollF      bassRollG",
         "-              -              -              -",
         "arpE@28        arpAm@22       arpF           arpG",
         "G#3@22         C-4            -              B-3",
         "B-3@22         E-4            F-4            D-4",
     }},
    {"hook (Am F C G)",
     {
         "kickFour       kickFour       kickFour       kickFour",
         "snareBack      snareGhost     snareBack      snareGhost",
         "hatCrash       hatDrive       hatDrive       hatDrive",
         "bassRollA      bassRollF      bassRollC      bassRollG",
         "hookAm         hookF          hookC          hookG",
         "echo           echo           echo           echo",
         "C-4            -              -              B-3",
         "E-4            F-4            E-4            D-4",
     }},
    {"answer (Am F C G)",
     {
         "kickFour       kickFour       kickFour       kickFill",
         "snareBack      snareGhost     snareBack      snareFill",
         "hatDrive       hatDrive       hatDrive       hatDrive",
         "bassRollA      bassRollF      bassRollC      bassRollG",
         "hookAm         answerF        answerC        answerG",
         "echo           echo           echo           echo",
         "C-4            -              -              B-3",
         "E-4            F-4            E-4            D-4",
     }},
    {"middle (F G Em Am)",
     {
         "kickFour       kickFour       kickFour       kickFour",
         "snareBack      snareGhost     snareBack      snareGhost",
         "hatCrash       hatSixteen     hatSixteen     hatSixteen",
         "bassBounceF    bassBounceG    bassBounceE    bassBounceA",
         "middleF        middleG        middleEm       middleAm",
         "echo           echo           echo           echo",
         "C-4            B-3            -              C-4",
         "F-4            D-4            E-4            -",
     }},
    {"middle again (F G C E)",
     {
         "kickFour       kickFour       kickFour       kickFill",
         "snareBack      snareGhost     snareBack      snareFill",
         "hatSixteen     hatSixteen     hatSixteen     hatSixteen",
         "bassBounceF    bassBounceG    bassBounceC    bassBounceE",
         "middleF        middleG2       middleC        middleE",
         "echo           echo           echo           echo",
         "C-4            B-3            C-4            B-3",
         "F-4            D-4            E-4            -",
     }},
    {"breakdown (Am F C G)",
     {
         "-              -              -              kickBreak",
         "-              -              -              snareBreak",
         "hatBreak@24    hatBreak       hatSoft        hatSoft",
         "A-2@30         F-2            C-2            G-2",
         "-              -              hookC@34       hookG",
         "arpAm@20       arpF           echo@12        echo",
         "C-4@28         -              -              B-3",
         "E-4@28         F-4            E-4            D-4",
     }},
    {"hook with harmony (Am F C G)",
     {
         "kickFour       kickFour       kickFour       kickFill",
         "snareBack      snareGhost     snareBack      snareFill",
         "hatCrash       hatDrive       hatDrive       hatDrive",
         "bassRollA      bassRollF      bassRollC      bassRollG",
         "hookAm         hookF          hookC          hookGLast",
         "harmonyAm@30   harmonyF       harmonyC       harmonyG",
         "C-4            -              -              B-3",
         "E-4            F-4            E-4            D-4",
     }},
};

// Intro, build and drop, hook, answer, middle twice, breakdown, hook, hook with harmony; then
// back to the build at position 1.
const std::uint8_t orders[] = {0, 1, 2, 3, 4, 5, 6, 2, 7};

const SongText text = {"Zarvik: First Light", 6, 150, 1, tracks, phrases, patterns, orders};

}  // namespace

const SongText& songText() { return text; }

}  // namespace song
