// The Help tab: fixed questions with numbered steps; nothing is fetched or stored.
import { useState } from "preact/hooks";
import { Boundary } from "../shared/ui/errorBoundary";
import { LargeTitle, disclaimerText } from "../shared/ui/blocks";
import { type HelpStep, type HelpTopicData, helpTopics } from "./helpTopics";

function Step(props: { step: HelpStep }) {
  if (typeof props.step === "string") return <li>{props.step}</li>;
  return (
    <li>
      {props.step.map((run, i) => (typeof run === "string" ? run : <b key={i}>{run.bold}</b>))}
    </li>
  );
}

export function HelpTopic(props: { topic: HelpTopicData }) {
  const { topic } = props;
  const [open, setOpen] = useState(false);
  return (
    <div class={open ? "help-topic open" : "help-topic"}>
      <button
        type="button"
        class="plain help-question"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <span>{topic.question}</span>
        <span class="help-chevron" aria-hidden="true">
          ›
        </span>
      </button>
      {open && (
        <div class="help-answer">
          <ol>
            {topic.steps.map((step, i) => (
              <Step key={i} step={step} />
            ))}
          </ol>
          {topic.note && <p class="help-note">{topic.note}</p>}
        </div>
      )}
    </div>
  );
}

export function HelpTab() {
  return (
    <>
      <LargeTitle title="Help" subtitle="Step-by-step fixes for the usual problems" />
      {helpTopics.map((section) => (
        <Boundary key={section.section} what="this help section">
          <div class="help-section">
            <h2 class="help-heading">{section.section}</h2>
            <div class="help-list">
              {section.topics.map((topic) => (
                <HelpTopic key={topic.question} topic={topic} />
              ))}
            </div>
          </div>
        </Boundary>
      ))}
      <p class="muted small">{disclaimerText}</p>
    </>
  );
}
