// Runs the real program, kibbo-sim, on a scenario in a process of its own, so
// that its exit handlers run as at a real exit, and reads back its trace.
// Start at RunKibboSim.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace simrun {

struct Run {
  int exitCode = -1;                    // the process's exit code (-1: did not exit normally)
  std::vector<nlohmann::json> trace;    // one object per trace line
  std::string error;                    // why the run could not be made, if it could not

  // The events named `ev`, in order.
  std::vector<nlohmann::json> Of(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : trace)
      if (line.value("ev", "") == ev) out.push_back(line);
    return out;
  }
  // Index of the first event named `ev`, or trace.size().
  size_t First(const std::string& ev) const {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].value("ev", "") == ev) return i;
    return trace.size();
  }
};

// Writes the scenario beside the build's other outputs, runs kibbo-sim on it
// and parses the trace it wrote. `name` names the files.
inline Run RunKibboSim(const std::string& name, const std::string& scenario) {
  Run run;
  namespace fs = std::filesystem;
  const fs::path program = fs::path(KIBBO_BINARY_DIR) / "kibbo-sim";
  if (!fs::exists(program)) {
    run.error = program.string() + " is not built (it is part of the default build)";
    return run;
  }
  const fs::path dir = fs::path(KIBBO_BINARY_DIR) / "test-runs";
  fs::create_directories(dir);
  const fs::path scenarioFile = dir / (name + ".json");
  const fs::path traceFile = dir / (name + ".jsonl");
  std::ofstream(scenarioFile) << scenario;
  fs::remove(traceFile);
  const std::string command = "'" + program.string() + "' '" + scenarioFile.string() + "' '" +
                              traceFile.string() + "' 2>'" + (dir / (name + ".err")).string() + "'";
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream in(traceFile);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded()) {
      run.error = "a trace line is not JSON: " + line;
      return run;
    }
    run.trace.push_back(std::move(parsed));
  }
  return run;
}

}  // namespace simrun
