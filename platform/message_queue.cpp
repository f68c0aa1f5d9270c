// The backends' message ring: fixed size, no allocation, oldest first. The SDL,
// web and headless backends push their input here and pop it when the game polls.
#include "platform/message_queue.h"

bool pushMessage(MessageQueue *queue, const PlatformMessage *message)
{
    if (queue->length == MESSAGE_QUEUE_CAPACITY)
        return false;
    queue->slots[(queue->head + queue->length) % MESSAGE_QUEUE_CAPACITY] = *message;
    queue->length++;
    return true;
}

bool popMessage(MessageQueue *queue, PlatformMessage *message)
{
    if (queue->length == 0)
        return false;
    *message = queue->slots[queue->head];
    queue->head = (queue->head + 1) % MESSAGE_QUEUE_CAPACITY;
    queue->length--;
    return true;
}

void clearMessages(MessageQueue *queue)
{
    queue->head = 0;
    queue->length = 0;
}
