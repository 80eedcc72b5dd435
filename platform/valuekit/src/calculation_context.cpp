// The sharing of prompts between the variables objects of one document:
// attaching to and detaching from the calculation context, the own prompts
// of an attached object, and copies that never share a context.
#include "valuekit/variables.h"

#include <algorithm>

QNVKVariables::QNVKVariables(const QNVKVariables& other) {
  // A copy has no place in the original's context: it is registered nowhere
  // and would outlive it unnoticed. It holds what the original sees.
  prompts_ = other.OwnPrompts();
}

QNVKVariables& QNVKVariables::operator=(const QNVKVariables& other) {
  if (this == &other) return *this;
  std::vector<QNVKPrompt> prompts = other.OwnPrompts();
  Detach(false);
  parent_ = nullptr;
  ownNames_.clear();
  prompts_ = std::move(prompts);
  return *this;
}

QNVKVariables::~QNVKVariables() { Detach(false); }

void QNVKVariables::NoteOwnName(const QNString& name) {
  if (std::find(ownNames_.begin(), ownNames_.end(), name) == ownNames_.end()) ownNames_.push_back(name);
}

std::vector<QNVKPrompt> QNVKVariables::OwnPrompts() const {
  if (!parent_) return prompts_;
  const std::vector<QNVKPrompt>& shared = Holder().prompts_;
  std::vector<QNVKPrompt> own;
  own.reserve(ownNames_.size());
  for (const QNString& name : ownNames_) {
    const auto it = std::find_if(shared.begin(), shared.end(), [&](const QNVKPrompt& p) { return p.name == name; });
    const QNVKPrompt* held = it == shared.end() ? nullptr : &*it;
    // A name the holder lost (a restored snapshot) is still this object's prompt, unanswered.
    if (held) {
      own.push_back(*held);
    } else {
      QNVKPrompt unanswered;
      unanswered.name = name;
      own.push_back(std::move(unanswered));
    }
  }
  return own;
}

void QNVKVariables::Detach(bool takeBack) {
  if (!context_) return;
  if (takeBack) prompts_ = OwnPrompts();
  auto& attached = context_->attached_;
  attached.erase(std::remove(attached.begin(), attached.end(), this), attached.end());
  context_ = nullptr;
  parent_ = nullptr;
  ownNames_.clear();
}

void QNVKVariables::SetContext(QNVKCalculationContext* context) {
  if (context == context_) return;
  Detach(true);
  if (!context) return;
  // A parent given at construction is left for the context; its prompts
  // that are this object's come along.
  std::vector<QNVKPrompt> own = OwnPrompts();
  QNVKVariables& shared = context->Prompts();
  for (QNVKPrompt& prompt : own) {
    QNVKPrompt* known = shared.Find(prompt.name);
    if (!known) {
      shared.prompts_.push_back(prompt);
      continue;
    }
    if (!known->answered && prompt.answered) {
      // The document has not asked yet: the stored answer stands for it.
      known->values = prompt.values;
      known->answered = true;
    }
    TakeBindingIfUnbound(*known, prompt);
  }
  ownNames_.clear();
  for (const QNVKPrompt& prompt : own) ownNames_.push_back(prompt.name);
  prompts_.clear();
  parent_ = &shared;
  context_ = context;
  context->attached_.push_back(this);
}

QNVKCalculationContext::~QNVKCalculationContext() {
  // Detaching edits the list: take from the back until none is left.
  while (!attached_.empty()) attached_.back()->Detach(true);
}
