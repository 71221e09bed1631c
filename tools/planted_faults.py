#!/usr/bin/env python3
"""Plants each fault below, one at a time, in a copy of the sources (never
the checkout itself), rebuilds that copy's release build and runs the tests of
the fault's area; prints caught or SURVIVED for each, then the count.

    git ls-files | tar cf - -T - | (mkdir -p /tmp/copy && cd /tmp/copy && tar xf -)
    (cd /tmp/copy && git -C "$OLDPWD" ls-files | xargs touch &&
     cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFIGURENET_BENCH=OFF && cmake --build build -j4)
    python3 tools/planted_faults.py /tmp/copy [NAME...]

The touch matters: tar keeps the old times, and make would keep a planted
fault's objects from an earlier copy."""
import subprocess, sys
ROOT = sys.argv[1]
PROG='Progress.*'
CURVE='CurvePicture.*:LearningCurve.*'
SIG='BufferedAnswers.*:SignalDecision.*:Signals.ASignalIgnoredAtTheStartStaysIgnoredInEveryPhase:Signals.ASignalInheritedBlockedStillActs:Signals.AnswersBuffered*'
M=[
# progress
('P1','console/progress.cpp','if (seconds < 60) {','if (seconds <= 60) {',PROG),
('P2','console/progress.cpp','if (seconds < 3600) {','if (seconds <= 3600) {',PROG),
('P3','console/progress.cpp','(value < 10 ?','(value <= 10 ?',PROG),
('P4','console/progress.cpp','two_digits(seconds / 60 % 60)','two_digits(seconds % 60)',PROG),
('P5','console/progress.cpp','duration_text(elapsed_ms / 1000)','duration_text(std::llround(static_cast<double>(elapsed_ms) / 1000.0))',PROG),
('P6','console/progress.cpp','duration_text(std::llround(left_ms / 1000.0))','duration_text(static_cast<long long>(left_ms / 1000.0))',PROG),
('P7','console/progress.cpp','static_cast<double>(total - done)','static_cast<double>(total)',PROG),
('P8','console/progress.cpp','if (done > 0) {','if (done >= 0 && total > 0) {',PROG),
('P9','console/progress.cpp','drawn - text.size() : 0','drawn - text.size() - 1 : 0',PROG),
('P10','console/progress.cpp',"'\\r' + std::string(drawn, ' ') + '\\r'","'\\r' + std::string(drawn, ' ')",PROG),
('P11','console/progress.cpp','two_digits(seconds % 60)','std::to_string(seconds % 60)',PROG),
('P12','console/progress.cpp','two_digits(seconds / 60 % 60)','std::to_string(seconds / 60 % 60)',PROG),
('P13','console/progress.cpp','std::to_string(seconds / 3600)','std::to_string((seconds + 30) / 3600)',PROG),
('P14','console/progress.cpp','drawn > text.size() ?','drawn >= text.size() + 1 && false ?',PROG),
('P15','console/progress.cpp','drawn_ = text.size();','drawn_ = 0;',PROG),
('P16','console/progress.cpp','if (now < next_) {','if (now <= next_) {',PROG),
('P17','console/progress.cpp','next_ = now + REDRAW_MS;','next_ = next_ + REDRAW_MS;',PROG),
('P18','console/progress.cpp','constexpr long long REDRAW_MS = 250;','constexpr long long REDRAW_MS = 200;',PROG),
('P19','console/progress.cpp','progress_text(done, total_, now - start_)','progress_text(done, total_, now - next_ + REDRAW_MS)',PROG),
# curve
('C1','console/curve_file.cpp','if (count <= VERTEX_LIMIT) {','if (count < VERTEX_LIMIT) {',CURVE),
('C2','console/curve_file.cpp','static_cast<double>(VERTEX_LIMIT) / 4','static_cast<double>(VERTEX_LIMIT) / 2',CURVE),
('C3','console/curve_file.cpp','if (chosen.empty() || chosen.back() != index) {','if (true) {',CURVE),
('C4','console/curve_file.cpp','std::size_t in_order[4] = {k, lowest < highest ? lowest : highest, lowest < highest ? highest : lowest,','std::size_t in_order[4] = {k, lowest, highest,',CURVE),
('C5','console/curve_file.cpp','const long long every = runs > BOUNDARY_LIMIT ?','const long long every = runs >= BOUNDARY_LIMIT ?',CURVE),
('C6','console/curve_file.cpp','for (long long run = every; run < runs; run += every) {','for (long long run = every; run <= runs; run += every) {',CURVE),
('C7','console/curve_file.cpp','static_cast<double>(runs) / BOUNDARY_LIMIT','static_cast<double>(runs - 1) / BOUNDARY_LIMIT',CURVE),
('C8','console/curve_file.cpp','for (const double factor : {1.0, 2.0, 5.0, 10.0}) {','for (const double factor : {1.0, 2.5, 5.0, 10.0}) {',CURVE),
('C9','console/curve_file.cpp','if (step * factor >= rough) {','if (step * factor > rough) {',CURVE),
('C10','console/curve_file.cpp','static_cast<double>(tick) * step <= axes.last_step;','static_cast<double>(tick) * step < axes.last_step;',CURVE),
('C11','console/curve_file.cpp','nice_step(axes.last_step / 8)','nice_step(axes.last_step / 10)',CURVE),
('C12','console/curve_file.cpp','runs > 1 && runs <= RUN_LABEL_LIMIT','runs > 1 && runs < RUN_LABEL_LIMIT',CURVE),
('C13','console/curve_file.cpp','runs > 1 && runs <= RUN_LABEL_LIMIT','runs > 0 && runs <= RUN_LABEL_LIMIT',CURVE),
('C14','console/curve_file.cpp','if (runs <= BOUNDARY_LIMIT) {','if (runs < BOUNDARY_LIMIT) {',CURVE),
('C15','console/curve_file.cpp','if (curve.steps[k] == 0 || curve.steps[k] % TRAINING_STEPS != 0','if (curve.steps[k] % TRAINING_STEPS != 0',CURVE),
('C16','console/curve_file.cpp','    if (runs > 1) {\n        const std::string what','    if (runs > 0) {\n        const std::string what',CURVE),
('C17','console/curve_file.cpp','(decades > 2 || decade == axes.highest_decade)','(decades >= 2 || decade == axes.highest_decade)',CURVE),
('C18','console/curve_file.cpp','(decades > 2 || decade == axes.highest_decade)','(decades > 2)',CURVE),
('C19','console/curve_file.cpp','factor < 10 && decade < axes.highest_decade','factor <= 10 && decade < axes.highest_decade',CURVE),
('C20','console/curve_file.cpp','factor < 10 && decade < axes.highest_decade','factor < 10 && decade <= axes.highest_decade',CURVE),
('C21','console/curve_file.cpp','axes.lowest_decade = static_cast<int>(std::floor(','axes.lowest_decade = static_cast<int>(std::ceil(',CURVE),
('C22','console/curve_file.cpp','while (step > rough && step > 1) {','while (step > rough && step > 10) {',CURVE),
('C23','console/curve_file.cpp','if (!std::isfinite(curve.errors[k])) {\n            continue;','if (std::isnan(curve.errors[k])) {\n            continue;',CURVE),
('C24','console/curve_file.cpp','(runs == 1 ? " training run" : " training runs")','(runs <= 1 ? " training run" : " training runs")',CURVE),
('C25','training/training.cpp','if (curve.steps.size() == LearningCurve::POINT_LIMIT) {','if (curve.steps.size() > LearningCurve::POINT_LIMIT) {',CURVE),
('C26','training/training.cpp','for (std::size_t k = 0; k < curve.steps.size(); k += 2) {','for (std::size_t k = 1; k < curve.steps.size(); k += 2) {',CURVE),
('C27','training/training.cpp','curve.stride *= 2;','curve.stride += 2;',CURVE),
('C28','training/training.cpp','if (curve.candidates++ % curve.stride != 0) {','if (++curve.candidates % curve.stride != 0) {',CURVE),
('C29','training/training.cpp','if (curve.steps.size() == LearningCurve::POINT_LIMIT) {','if (curve.steps.size() == LearningCurve::POINT_LIMIT - 1) {',CURVE),
# signals
('S1','platform/unix/signals.cpp','''decided = (bits & bit_of(SIGINT)) != 0   ? Caught::interrupt
                  : (bits & bit_of(SIGHUP)) != 0 ? Caught::hang_up''','''decided = (bits & bit_of(SIGHUP)) != 0   ? Caught::hang_up
                  : (bits & bit_of(SIGINT)) != 0 ? Caught::interrupt''',SIG),
('S2','platform/unix/signals.cpp','''(bits & bit_of(SIGHUP)) != 0 ? Caught::hang_up
                                                 : Caught::termination;''','''(bits & bit_of(SIGTERM)) != 0 ? Caught::termination
                                                 : Caught::hang_up;''',SIG),
('S3','platform/unix/signals.cpp','if (decided == Caught::nothing && let_in_noted_signal()) {','if (let_in_noted_signal()) {',SIG),
('S4','platform/unix/signals.cpp','if (decided == Caught::nothing && let_in_noted_signal()) {','if ((decided == Caught::nothing || decided == Caught::termination) && let_in_noted_signal()) {',SIG),
('S5','platform/unix/signals.cpp','    sigprocmask(SIG_UNBLOCK, &caught_set, nullptr);\n    catching = true;','    catching = true;',SIG),
('S6','platform/unix/signals.cpp','            sigdelset(&waiting, signal_number);','            ;',SIG),
('S7','platform/unix/signals.cpp','        if (before.sa_handler == SIG_IGN) {\n            continue;\n        }','',SIG),
('S8','platform/unix/signals.cpp','    noted = noted | bit_of(signal_number);','    noted = bit_of(signal_number);',SIG),
('S9','platform/unix/signals.cpp','signal_number == SIGTERM ? 2 : 4','signal_number == SIGTERM ? 4 : 2',SIG),
('S10','platform/unix/signals.cpp','sigprocmask(SIG_BLOCK, &caught_set, &waiting);','sigprocmask(SIG_UNBLOCK, &caught_set, &waiting);',SIG),
('S11','console/dialogue.cpp;console/output.cpp','        // A signal caught during the run, or with input still buffered.\n        if (let_in_signal() != Caught::nothing) {\n            return;\n        }\n;        if (let_in_signal() != Caught::nothing ||\n','\n;        if (false ||\n',SIG),
('S12','platform/unix/signals.cpp','    return decided;\n}','    const Caught now = decided;\n    if (now == Caught::interrupt) { decided = Caught::nothing; noted = 0; }\n    return now;\n}',SIG),
('S15','console/dialogue.cpp','        // A signal caught during the run, or with input still buffered.\n        if (let_in_signal() != Caught::nothing) {\n            return;\n        }\n','',SIG),
('S16','console/dialogue.cpp','''        if (learn_answer == '1') {
            train_one_run(runs);
        }
        // A signal caught during the run, or with input still buffered.
        if (let_in_signal() != Caught::nothing) {
            return;
        }''','''        // A signal caught during the run, or with input still buffered.
        if (let_in_signal() != Caught::nothing) {
            return;
        }
        if (learn_answer == '1') {
            train_one_run(runs);
        }''',SIG),
('S14','platform/unix/signals.cpp','        if (before.sa_handler == SIG_IGN) {','        if (before.sa_handler == SIG_IGN && signal_number != SIGINT) {',SIG),
]
only = sys.argv[2:]
results=[]
for (name, files, old, new, flt) in M:
    if only and name not in only: continue
    fl = files.split(';'); olds = old.split('\n;'); news = new.split('\n;')
    saved = {}
    ok = True
    for f,o,n in zip(fl, olds, news):
        p = ROOT+'/'+f
        s = saved.get(f) or open(p).read()
        saved.setdefault(f, open(p).read())
        if s.count(o) != 1:
            print(name, 'PATTERN COUNT', s.count(o), f); ok=False; break
        open(p,'w').write(s.replace(o,n))
    if ok:
        b = subprocess.run('cmake --build build -j4', shell=True, cwd=ROOT, capture_output=True, text=True)
        if b.returncode != 0:
            print(name, 'BUILD FAILED'); print(b.stdout[-1500:]); verdict='build-failed'
        else:
            t = subprocess.run(['build/tests/figurenet_tests', '--gtest_filter='+flt], cwd=ROOT, capture_output=True, text=True, timeout=600)
            failed = [l for l in t.stdout.splitlines() if l.startswith('[  FAILED  ]') and '.' in l]
            verdict = 'caught' if t.returncode != 0 else 'SURVIVED'
            print(name, verdict, ' '.join(sorted(set(l.split()[3] for l in failed if len(l.split())>3))))
        results.append((name, verdict))
    for f, s in saved.items():
        open(ROOT+'/'+f,'w').write(s)
    sys.stdout.flush()
subprocess.run('cmake --build build -j4', shell=True, cwd=ROOT, capture_output=True)
print('caught', sum(1 for r in results if r[1]=='caught'), 'of', len(results))
