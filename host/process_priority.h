#pragma once
// "HighPriority": the process runs at a raised scheduling priority while
// the setting is on and returns to the priority it started with when it is
// turned off. A host that refuses the change leaves the priority alone.
class TProcessPriority {
 public:
  // The nice value the process gets when raised.
  static constexpr int RaisedNice = -10;

  // True when the process now has the asked-for priority.
  bool Apply(bool high);
  bool Raised() const { return IsRaised; }

 private:
  bool IsRaised = false;
  int NormalNice = 0;
};
