#pragma once
// One running editor: the first start holds the named lock and listens on a local socket named
// after it; a second start sends its scenario argument there and ends. The running editor takes
// the text as a second start's hand-over when it is next activated. X11's clipboard dies with its
// owner, so the clipboard cannot carry the path once the second start has ended.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "platform/System/NamedLock.h"

class QLocalServer;

inline constexpr char EditorInstanceName[] = "Zvl RavOzavor";

class TEditorInstance : public QObject {
 public:
  explicit TEditorInstance(std::string name = EditorInstanceName);
  ~TEditorInstance() override;

  // Takes the lock and listens: true for the first editor; false when another one runs.
  bool Start();
  // A second start's hand-over: the argument (possibly empty: only "come to the front") sent to
  // the running editor. False when none answered within the time.
  bool HandOver(const std::string& argument, int timeoutMs = 5000) const;
  // Called with each text a second start sent.
  std::function<void(const QString&)> OnHandOver;

  std::string SocketPath() const;

 private:
  std::string name_;
  TNamedLock lock_;
  QLocalServer* server_ = nullptr;
};
