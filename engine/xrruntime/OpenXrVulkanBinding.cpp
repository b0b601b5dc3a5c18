// Vulkan's declarations before OpenXR's, so that the platform header declares its Vulkan parts.
#include <vulkan/vulkan.h>
#define XR_USE_GRAPHICS_API_VULKAN
#include "engine/xrruntime/OpenXrVulkanBinding.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace bl {
namespace {

/// The swapchain formats the device's colours fit, sRGB first (the device writes colours as the
/// window shows them, and an sRGB image stores them so).
constexpr VkFormat SwapchainFormats[] = {VK_FORMAT_R8G8B8A8_SRGB, VK_FORMAT_B8G8R8A8_SRGB,
                                         VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM};

// Lets the program's image, its OpenGL texture and the swapchain keep one encoding. A blit between
// an sRGB and a UNORM format would convert the values and so change the colours.
bool IsSrgb(VkFormat format) {
    return format == VK_FORMAT_R8G8B8A8_SRGB || format == VK_FORMAT_B8G8R8A8_SRGB;
}

// Gives a readable name for the error messages. A result without a case here shows as its number,
// so VK_TIMEOUT reads "VkResult 2".
std::string VulkanResultText(VkResult result) {
    switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY:
        return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
        return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED:
        return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST:
        return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_LAYER_NOT_PRESENT:
        return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT:
        return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT:
        return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER:
        return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_FORMAT_NOT_SUPPORTED:
        return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_INVALID_EXTERNAL_HANDLE:
        return "VK_ERROR_INVALID_EXTERNAL_HANDLE";
    default:
        return "VkResult " + std::to_string(static_cast<int>(result));
    }
}

// Looks up an extension function through the runtime. Both the result and the pointer are tested,
// so `function` can be called whenever this returns true.
template <class Function> bool InstanceFunction(XrInstance instance, const char* name, Function& function) {
    return XR_SUCCEEDED(
               xrGetInstanceProcAddr(instance, name, reinterpret_cast<PFN_xrVoidFunction*>(&function))) &&
           function;
}

/// A barrier on the whole colour image, from `from` to `to`, passing it between queue families
/// (VK_QUEUE_FAMILY_IGNORED on both for none).
VkImageMemoryBarrier ImageBarrier(VkImage image, VkImageLayout from, VkImageLayout to,
                                  VkAccessFlags sourceAccess, VkAccessFlags targetAccess,
                                  std::uint32_t sourceFamily = VK_QUEUE_FAMILY_IGNORED,
                                  std::uint32_t targetFamily = VK_QUEUE_FAMILY_IGNORED) {
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcAccessMask = sourceAccess;
    barrier.dstAccessMask = targetAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = sourceFamily;
    barrier.dstQueueFamilyIndex = targetFamily;
    barrier.image = image;
    // Covers mip level 0 and array layer 0. An image with more of either would keep the rest in
    // its old layout.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    return barrier;
}

} // namespace

// Holds the Vulkan objects and the OpenGL objects that share their memory. Bind runs
// CreateInstance, CheckDevice and CreateDevice in that order, as each uses what the one before it
// stored; AddEye then runs MakeImage, MakeReadback and RecordCommands for its eye. Handles stay
// null until they are made, so the destructor can clear up after a failure at any of these steps.
struct OpenXrVulkanBinding::State {
    // One eye's way to the headset: OpenGL draws through `framebuffer` into `texture`, whose
    // storage is `memory`; Vulkan sees the same memory as `image` and copies from there into a
    // swapchain image, or into `readback` for a capture.
    struct Eye {
        /// The program's own image, which OpenGL draws into through `texture`.
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        /// Host-visible copy of the image for readbacks, mapped for as long as it lives.
        VkBuffer readback = VK_NULL_HANDLE;
        VkDeviceMemory readbackMemory = VK_NULL_HANDLE;
        void* readbackPixels = nullptr;
        VkCommandBuffer readbackCommands = VK_NULL_HANDLE;
        std::vector<XrSwapchainImageVulkan2KHR> swapchainImages;
        /// One recorded blit into each of the runtime's images.
        std::vector<VkCommandBuffer> blits;
        // OpenGL names, 0 while not made. `memoryObject` is OpenGL's import of `memory`, and
        // `texture` takes its storage from it; `depth` is ordinary OpenGL storage.
        unsigned memoryObject = 0, texture = 0, framebuffer = 0, depth = 0;
        int width = 0, height = 0;
    };

    // The session's create info points at this member, which CreateDevice fills as its last step.
    XrGraphicsBindingVulkan2KHR binding{XR_TYPE_GRAPHICS_BINDING_VULKAN2_KHR};
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    std::uint32_t queueFamily = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    // One fence serves every submit made here, so a submit must have been waited for, and the
    // fence reset, before the next one.
    VkFence fence = VK_NULL_HANDLE;
    /// Whether the last frame's blits may still be reading the eyes' images.
    bool blitsPending = false;
    PFN_vkGetMemoryFdKHR getMemoryFd = nullptr;
    // Filled by CheckDevice. Until then the count is 0 and MemoryType finds nothing.
    VkPhysicalDeviceMemoryProperties memoryTypes{};
    std::array<Eye, 2> eyes{};

    ~State();
    bool CreateInstance(XrInstance xrInstance, XrSystemId system, std::string& error);
    bool CheckDevice(std::string& error);
    bool CreateDevice(XrInstance xrInstance, XrSystemId system, std::string& error);
    int MemoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const;
    bool MakeImage(Eye& eye, VkFormat format, std::string& error);
    bool ImportImage(Eye& eye, VkFormat format, VkDeviceSize size, int fd, std::string& error);
    bool MakeReadback(Eye& eye, std::string& error);
    bool RecordCommands(Eye& eye, std::string& error);
    bool WaitForBlits(std::string& error);
};

// Also runs on a state that was only partly made, which is why each handle is tested. The OpenGL
// context that made the names must be current.
OpenXrVulkanBinding::State::~State() {
    // OpenGL lets go of the shared memory before Vulkan frees it.
    for (Eye& eye : eyes) {
        if (eye.framebuffer)
            glDeleteFramebuffers(1, &eye.framebuffer);
        if (eye.depth)
            glDeleteRenderbuffers(1, &eye.depth);
        if (eye.texture)
            glDeleteTextures(1, &eye.texture);
        if (eye.memoryObject)
            glDeleteMemoryObjectsEXT(1, &eye.memoryObject);
    }
    if (device) {
        // The last frame's blits may still be running, and Vulkan forbids destroying what the GPU
        // is using.
        vkDeviceWaitIdle(device);
        for (Eye& eye : eyes) {
            if (eye.readback)
                vkDestroyBuffer(device, eye.readback, nullptr);
            // Freeing the memory also unmaps it, so `readbackPixels` needs no unmapping of its
            // own.
            if (eye.readbackMemory)
                vkFreeMemory(device, eye.readbackMemory, nullptr);
            if (eye.image)
                vkDestroyImage(device, eye.image, nullptr);
            if (eye.memory)
                vkFreeMemory(device, eye.memory, nullptr);
        }
        if (fence)
            vkDestroyFence(device, fence, nullptr);
        // Destroying the pool frees its command buffers too: the blits, the readbacks and the
        // setup commands.
        if (pool)
            vkDestroyCommandPool(device, pool, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    // The instance goes last, as Vulkan wants its devices destroyed before it.
    if (instance)
        vkDestroyInstance(instance, nullptr);
}

// Has the runtime create the Vulkan instance and name the GPU that drives the headset, the way
// XR_KHR_vulkan_enable2 lays down, so that the runtime can add the extensions it needs itself.
// Success leaves `instance` and `physicalDevice` set for the two steps that follow.
bool OpenXrVulkanBinding::State::CreateInstance(XrInstance xrInstance, XrSystemId system,
                                                std::string& error) {
    PFN_xrGetVulkanGraphicsRequirements2KHR getRequirements = nullptr;
    PFN_xrCreateVulkanInstanceKHR createInstance = nullptr;
    PFN_xrGetVulkanGraphicsDevice2KHR getDevice = nullptr;
    if (!InstanceFunction(xrInstance, "xrGetVulkanGraphicsRequirements2KHR", getRequirements) ||
        !InstanceFunction(xrInstance, "xrCreateVulkanInstanceKHR", createInstance) ||
        !InstanceFunction(xrInstance, "xrGetVulkanGraphicsDevice2KHR", getDevice)) {
        error = "the OpenXR runtime lacks the functions of XR_KHR_vulkan_enable2";
        return false;
    }
    XrGraphicsRequirementsVulkan2KHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_VULKAN2_KHR};
    if (const XrResult result = getRequirements(xrInstance, system, &requirements); XR_FAILED(result)) {
        error =
            "the OpenXR runtime gives no Vulkan requirements (" + xr::ResultText(xrInstance, result) + ")";
        return false;
    }
    // Vulkan 1.1 has external memory, dedicated allocations and the queries below in its core.
    std::uint32_t apiVersion = VK_API_VERSION_1_1;
    // OpenXR packs a version into 64 bits and Vulkan into 32, so the number is rebuilt from its
    // parts. A minimum of 1.0.0 keeps 1.1, and 1.3.0 gives 1.3; the patch is dropped, so 1.1.5
    // gives 1.1.0.
    if (requirements.minApiVersionSupported > XR_MAKE_VERSION(1, 1, 0))
        apiVersion = VK_MAKE_API_VERSION(0, XR_VERSION_MAJOR(requirements.minApiVersionSupported),
                                         XR_VERSION_MINOR(requirements.minApiVersionSupported), 0);
    VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    application.pApplicationName = "Blacklight";
    application.pEngineName = "Blacklight";
    application.apiVersion = apiVersion;
    VkInstanceCreateInfo create{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    create.pApplicationInfo = &application;
    XrVulkanInstanceCreateInfoKHR info{XR_TYPE_VULKAN_INSTANCE_CREATE_INFO_KHR};
    info.systemId = system;
    info.pfnGetInstanceProcAddr = &vkGetInstanceProcAddr;
    info.vulkanCreateInfo = &create;
    VkResult vulkanResult = VK_SUCCESS;
    const XrResult result = createInstance(xrInstance, &info, &instance, &vulkanResult);
    // Two results come back: one for the OpenXR call and one for the Vulkan call the runtime makes
    // inside it. Either can fail, and the Vulkan one is reported first because it lies closer to
    // the cause.
    if (XR_FAILED(result) || vulkanResult != VK_SUCCESS) {
        // Nulled so that the destructor does not destroy whatever a failed call left here.
        instance = VK_NULL_HANDLE;
        error = "no Vulkan driver: the Vulkan instance could not be made (" +
                (vulkanResult != VK_SUCCESS ? VulkanResultText(vulkanResult)
                                            : xr::ResultText(xrInstance, result)) +
                ")";
        return false;
    }
    XrVulkanGraphicsDeviceGetInfoKHR deviceInfo{XR_TYPE_VULKAN_GRAPHICS_DEVICE_GET_INFO_KHR};
    deviceInfo.systemId = system;
    deviceInfo.vulkanInstance = instance;
    // A success without a device is refused too, as each later step needs `physicalDevice`.
    if (const XrResult found = getDevice(xrInstance, &deviceInfo, &physicalDevice);
        XR_FAILED(found) || !physicalDevice) {
        error = "the OpenXR runtime names no Vulkan device for the headset (" +
                xr::ResultText(xrInstance, found) + ")";
        return false;
    }
    return true;
}

// Turns down a GPU whose memory the window's OpenGL could not share, before a device is opened on
// it. The version test comes first because vkGetPhysicalDeviceProperties2, used further down, is
// core only from Vulkan 1.1. The OpenGL context must be current for the UUID queries.
bool OpenXrVulkanBinding::State::CheckDevice(std::string& error) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    if (properties.apiVersion < VK_API_VERSION_1_1) {
        error = std::string("the Vulkan device ") + properties.deviceName + " is older than Vulkan 1.1";
        return false;
    }
    std::uint32_t count = 0;
    // The first call gives the count and the second fills the list.
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, extensions.data());
    if (std::none_of(extensions.begin(), extensions.end(), [](const VkExtensionProperties& extension) {
            return std::strcmp(extension.extensionName, VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME) == 0;
        })) {
        error = std::string("the Vulkan device ") + properties.deviceName +
                " cannot share memory with OpenGL (it lacks VK_KHR_external_memory_fd)";
        return false;
    }
    // Memory is shared only between the same device under the same driver: OpenGL's context
    // must run on the device the runtime chose.
    VkPhysicalDeviceIDProperties ids{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES};
    VkPhysicalDeviceProperties2 properties2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    // The query fills `ids` through this chain; the device and driver UUIDs are not part of the
    // plain properties.
    properties2.pNext = &ids;
    vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
    GLubyte driver[GL_UUID_SIZE_EXT] = {};
    glGetUnsignedBytevEXT(GL_DRIVER_UUID_EXT, driver);
    GLint glDevices = 0;
    glGetIntegerv(GL_NUM_DEVICE_UUIDS_EXT, &glDevices);
    bool sameDevice = false;
    // One OpenGL context can report several devices, and a single match is enough. If it reports
    // none, `sameDevice` stays false and the check fails.
    for (GLint index = 0; index < glDevices && !sameDevice; ++index) {
        GLubyte uuid[GL_UUID_SIZE_EXT] = {};
        glGetUnsignedBytei_vEXT(GL_DEVICE_UUID_EXT, static_cast<GLuint>(index), uuid);
        sameDevice = std::memcmp(uuid, ids.deviceUUID, VK_UUID_SIZE) == 0;
    }
    // Both UUIDs have to agree: the same GPU under two different drivers is refused as well.
    if (!sameDevice || std::memcmp(driver, ids.driverUUID, VK_UUID_SIZE) != 0) {
        error = std::string("the window's OpenGL (") +
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                ") runs on another device or driver than the headset's Vulkan device " +
                properties.deviceName + ", so they cannot share images";
        return false;
    }
    // Kept for MemoryType, which picks the memory for the eyes' images and readback buffers.
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryTypes);
    return true;
}

// Opens the device through the runtime with a single graphics queue, then makes the command pool
// and the fence that the copies of both eyes share. `binding` is filled at the very end, so it is
// complete only when this returns true.
bool OpenXrVulkanBinding::State::CreateDevice(XrInstance xrInstance, XrSystemId system, std::string& error) {
    PFN_xrCreateVulkanDeviceKHR createDevice = nullptr;
    if (!InstanceFunction(xrInstance, "xrCreateVulkanDeviceKHR", createDevice)) {
        error = "the OpenXR runtime lacks the functions of XR_KHR_vulkan_enable2";
        return false;
    }
    // Blits run on a graphics queue, and the runtime takes its images back on the same one.
    std::uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, families.data());
    // Takes the first family that can do graphics, which vkCmdBlitImage requires. If family 0 only
    // transfers and family 1 does graphics, `queueFamily` becomes 1.
    const auto graphics =
        std::find_if(families.begin(), families.end(), [](const VkQueueFamilyProperties& family) {
            return (family.queueFlags & VK_QUEUE_GRAPHICS_BIT) && family.queueCount > 0;
        });
    if (graphics == families.end()) {
        error = "the headset's Vulkan device has no graphics queue";
        return false;
    }
    queueFamily = static_cast<std::uint32_t>(graphics - families.begin());
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    // Names only what the program itself needs to export memory; the runtime may add its own
    // extensions when it creates the device.
    const char* extensions[] = {VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME};
    VkDeviceCreateInfo create{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    create.queueCreateInfoCount = 1;
    create.pQueueCreateInfos = &queueInfo;
    create.enabledExtensionCount = 1;
    create.ppEnabledExtensionNames = extensions;
    XrVulkanDeviceCreateInfoKHR info{XR_TYPE_VULKAN_DEVICE_CREATE_INFO_KHR};
    info.systemId = system;
    info.pfnGetInstanceProcAddr = &vkGetInstanceProcAddr;
    info.vulkanPhysicalDevice = physicalDevice;
    info.vulkanCreateInfo = &create;
    VkResult vulkanResult = VK_SUCCESS;
    const XrResult result = createDevice(xrInstance, &info, &device, &vulkanResult);
    if (XR_FAILED(result) || vulkanResult != VK_SUCCESS) {
        // As with the instance, a failed call must not leave a handle that the destructor would
        // act on.
        device = VK_NULL_HANDLE;
        error = "the headset's Vulkan device could not be opened (" +
                (vulkanResult != VK_SUCCESS ? VulkanResultText(vulkanResult)
                                            : xr::ResultText(xrInstance, result)) +
                ")";
        return false;
    }
    vkGetDeviceQueue(device, queueFamily, 0, &queue);
    // The function belongs to an extension, so its address is asked of the device.
    getMemoryFd = reinterpret_cast<PFN_vkGetMemoryFdKHR>(vkGetDeviceProcAddr(device, "vkGetMemoryFdKHR"));
    // No flag for resetting single buffers is set: the command buffers are recorded once and then
    // submitted again as they are.
    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.queueFamilyIndex = queueFamily;
    // Made unsignalled, as vkQueueSubmit requires of the fence it is given.
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (!getMemoryFd || vkCreateCommandPool(device, &poolInfo, nullptr, &pool) != VK_SUCCESS ||
        vkCreateFence(device, &fenceInfo, nullptr, &fence) != VK_SUCCESS) {
        error = "the headset's Vulkan device gives no command pool, fence or memory export";
        return false;
    }
    binding.instance = instance;
    binding.physicalDevice = physicalDevice;
    binding.device = device;
    binding.queueFamilyIndex = queueFamily;
    // The same index as in vkGetDeviceQueue above, so the session is bound to the very queue the
    // blits run on.
    binding.queueIndex = 0;
    return true;
}

// Bit n of `allowed` stands for memory type n, and a type fits if it has at least the `wanted`
// flags. With allowed 0b110, type 1 device-local and type 2 host-visible and coherent, asking for
// host-visible and coherent gives 2. A `wanted` of 0 takes the first allowed type; -1 means that
// none fits.
int OpenXrVulkanBinding::State::MemoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const {
    for (std::uint32_t index = 0; index < memoryTypes.memoryTypeCount; ++index)
        if ((allowed & (1u << index)) && (memoryTypes.memoryTypes[index].propertyFlags & wanted) == wanted)
            return static_cast<int>(index);
    return -1;
}

// Makes the image OpenGL draws into and Vulkan copies from: it asks whether such an image can be
// exported, creates it, gives it exportable memory and passes the memory's descriptor to
// ImportImage. The width and height in `eye` must be set before. Whatever was made before a
// failure stays in `eye` for the destructor.
bool OpenXrVulkanBinding::State::MakeImage(Eye& eye, VkFormat format, std::string& error) {
    // Shared by the query and the creation below, since the query's answer holds only for an image
    // of the same format, tiling and usage.
    const VkImageUsageFlags usage =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    VkPhysicalDeviceExternalImageFormatInfo externalInfo{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_IMAGE_FORMAT_INFO};
    externalInfo.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    VkPhysicalDeviceImageFormatInfo2 formatInfo{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_IMAGE_FORMAT_INFO_2};
    formatInfo.pNext = &externalInfo;
    formatInfo.format = format;
    formatInfo.type = VK_IMAGE_TYPE_2D;
    formatInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    formatInfo.usage = usage;
    VkExternalImageFormatProperties external{VK_STRUCTURE_TYPE_EXTERNAL_IMAGE_FORMAT_PROPERTIES};
    VkImageFormatProperties2 formatProperties{VK_STRUCTURE_TYPE_IMAGE_FORMAT_PROPERTIES_2};
    formatProperties.pNext = &external;
    if (vkGetPhysicalDeviceImageFormatProperties2(physicalDevice, &formatInfo, &formatProperties) !=
            VK_SUCCESS ||
        !(external.externalMemoryProperties.externalMemoryFeatures &
          VK_EXTERNAL_MEMORY_FEATURE_EXPORTABLE_BIT)) {
        error = "the headset's Vulkan device cannot export an eye image's memory to OpenGL";
        return false;
    }

    // The kind of handle is declared on the image here and again on the allocation; the two have
    // to agree with the kind asked for when exporting.
    VkExternalMemoryImageCreateInfo externalImage{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO};
    externalImage.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    VkImageCreateInfo imageInfo{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    imageInfo.pNext = &externalImage;
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = format;
    imageInfo.extent = {static_cast<std::uint32_t>(eye.width), static_cast<std::uint32_t>(eye.height), 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    // ImportImage tells OpenGL of optimal tiling as well. If the two differed, they would read the
    // same memory in different layouts.
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = usage;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (const VkResult result = vkCreateImage(device, &imageInfo, nullptr, &eye.image);
        result != VK_SUCCESS) {
        eye.image = VK_NULL_HANDLE;
        error = "the headset's Vulkan device refused an eye image (" + VulkanResultText(result) + ")";
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(device, eye.image, &requirements);
    // A dedicated allocation, which OpenGL is told of, is what every driver can import.
    VkMemoryDedicatedAllocateInfo dedicated{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO};
    dedicated.image = eye.image;
    VkExportMemoryAllocateInfo exportInfo{VK_STRUCTURE_TYPE_EXPORT_MEMORY_ALLOCATE_INFO};
    exportInfo.pNext = &dedicated;
    exportInfo.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.pNext = &exportInfo;
    // The driver's figure, which can be larger than width times height times 4. The same number
    // goes to ImportImage, as the import has to state the size of the whole allocation.
    allocate.allocationSize = requirements.size;
    // Device-local memory is preferred for speed; failing that, any type the image allows will do.
    int type = MemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (type < 0)
        type = MemoryType(requirements.memoryTypeBits, 0);
    allocate.memoryTypeIndex = static_cast<std::uint32_t>(type);
    // The test of `type` has to come first: -1 became 4294967295 as an index above, and the short
    // circuit keeps that from reaching Vulkan.
    if (type < 0 || vkAllocateMemory(device, &allocate, nullptr, &eye.memory) != VK_SUCCESS ||
        vkBindImageMemory(device, eye.image, eye.memory, 0) != VK_SUCCESS) {
        error = "the headset's Vulkan device has no memory for an eye image";
        return false;
    }
    VkMemoryGetFdInfoKHR fdInfo{VK_STRUCTURE_TYPE_MEMORY_GET_FD_INFO_KHR};
    fdInfo.memory = eye.memory;
    fdInfo.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    // The export yields a new descriptor that the program owns. From here it must either be taken
    // over by OpenGL or be closed, and ImportImage does one or the other.
    int fd = -1;
    if (const VkResult result = getMemoryFd(device, &fdInfo, &fd); result != VK_SUCCESS || fd < 0) {
        error = "the headset's Vulkan device did not export an eye image's memory (" +
                VulkanResultText(result) + ")";
        return false;
    }
    return ImportImage(eye, format, requirements.size, fd, error);
}

// Builds the OpenGL side on top of the Vulkan memory: a memory object, a texture stored in it, and
// a framebuffer with that texture and a depth buffer. A descriptor does not say what the memory
// holds, so size, format, tiling and the dedicated flag must repeat what MakeImage chose. The
// descriptor is used up whether this succeeds or fails.
bool OpenXrVulkanBinding::State::ImportImage(Eye& eye, VkFormat format, VkDeviceSize size, int fd,
                                             std::string& error) {
    // Clears errors left behind by earlier OpenGL calls, which would otherwise be taken for a
    // failed import.
    while (glGetError() != GL_NO_ERROR) {
    }
    glCreateMemoryObjectsEXT(1, &eye.memoryObject);
    const GLint dedicated = GL_TRUE;
    // Has to be set before the import, after which the memory object's parameters can no longer
    // change.
    glMemoryObjectParameterivEXT(eye.memoryObject, GL_DEDICATED_MEMORY_OBJECT_EXT, &dedicated);
    // OpenGL owns the descriptor once the import succeeded.
    glImportMemoryFdEXT(eye.memoryObject, size, GL_HANDLE_TYPE_OPAQUE_FD_EXT, fd);
    if (glGetError() != GL_NO_ERROR) {
        ::close(fd);
        error = "OpenGL could not import an eye image's Vulkan memory (GL_EXT_memory_object_fd)";
        return false;
    }
    glGenTextures(1, &eye.texture);
    glBindTexture(GL_TEXTURE_2D, eye.texture);
    // Set before the storage is given, because the storage is laid out by it and then fixed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_TILING_EXT, GL_OPTIMAL_TILING_EXT);
    // The offset is 0, where MakeImage bound the image in its memory. The internal format is
    // OpenGL's counterpart of the two formats AddEye can pass: VK_FORMAT_R8G8B8A8_SRGB becomes
    // GL_SRGB8_ALPHA8, and VK_FORMAT_R8G8B8A8_UNORM becomes GL_RGBA8.
    glTexStorageMem2DEXT(GL_TEXTURE_2D, 1, IsSrgb(format) ? GL_SRGB8_ALPHA8 : GL_RGBA8, eye.width, eye.height,
                         eye.memoryObject, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &eye.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, eye.depth);
    // Depth is not shared, as the Vulkan side only ever copies the colours.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, eye.width, eye.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &eye.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, eye.depth);
    // Must be asked while the framebuffer is bound. The error test after it covers the calls since
    // the import, the texture's storage among them.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) {
        error = "OpenGL cannot draw into an eye image imported from Vulkan (GL_EXT_memory_object)";
        return false;
    }
    return true;
}

// Makes the buffer a capture is copied into and maps it once for its whole life. The memory is
// host-coherent, so Present can read it without invalidating the mapped range first.
bool OpenXrVulkanBinding::State::MakeReadback(Eye& eye, std::string& error) {
    VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Four bytes a pixel, widened before the multiplication: 1000 by 500 gives 2,000,000 bytes.
    // Present copies out the same number, so the two sums have to stay alike.
    bufferInfo.size = static_cast<VkDeviceSize>(eye.width) * eye.height * 4;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(device, &bufferInfo, nullptr, &eye.readback) != VK_SUCCESS) {
        eye.readback = VK_NULL_HANDLE;
        error = "the headset's Vulkan device refused a readback buffer";
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(device, eye.readback, &requirements);
    const int type = MemoryType(requirements.memoryTypeBits,
                                VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.allocationSize = requirements.size;
    allocate.memoryTypeIndex = static_cast<std::uint32_t>(type);
    // A `type` of -1 stops the chain before any Vulkan call, and each later call relies on the one
    // before it.
    if (type < 0 || vkAllocateMemory(device, &allocate, nullptr, &eye.readbackMemory) != VK_SUCCESS ||
        vkBindBufferMemory(device, eye.readback, eye.readbackMemory, 0) != VK_SUCCESS ||
        vkMapMemory(device, eye.readbackMemory, 0, VK_WHOLE_SIZE, 0, &eye.readbackPixels) != VK_SUCCESS) {
        error = "the headset's Vulkan device has no host memory for a readback buffer";
        return false;
    }
    return true;
}

// Records the eye's commands once, so that a frame only has to submit them. It comes after
// MakeImage and MakeReadback because the commands name their image and buffer. It also submits the
// setup commands and waits for them, so the image is ready for OpenGL on return.
bool OpenXrVulkanBinding::State::RecordCommands(Eye& eye, std::string& error) {
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    // One buffer for each swapchain image plus two. With 3 images that makes 5: buffers 0 to 2 are
    // the blits, 3 is the readback and 4 the setup.
    allocate.commandBufferCount = static_cast<std::uint32_t>(eye.swapchainImages.size() + 2);
    std::vector<VkCommandBuffer> buffers(allocate.commandBufferCount);
    if (vkAllocateCommandBuffers(device, &allocate, buffers.data()) != VK_SUCCESS) {
        error = "the headset's Vulkan device refused the eyes' command buffers";
        return false;
    }
    eye.blits.assign(buffers.begin(),
                     buffers.begin() + static_cast<std::ptrdiff_t>(eye.swapchainImages.size()));
    eye.readbackCommands = buffers[buffers.size() - 2];
    const VkCommandBuffer setup = buffers.back();

    // OpenGL writes the image outside Vulkan: every use takes it over from the external queue
    // family and hands it back, in the general layout OpenGL leaves it in.
    const VkImageMemoryBarrier acquire =
        ImageBarrier(eye.image, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_GENERAL, 0,
                     VK_ACCESS_TRANSFER_READ_BIT, VK_QUEUE_FAMILY_EXTERNAL, queueFamily);
    // The counterpart of `acquire`, with the families swapped. The access mask on the external
    // side is 0 in both, as Vulkan does not use it in a transfer between families.
    const VkImageMemoryBarrier release =
        ImageBarrier(eye.image, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_GENERAL, VK_ACCESS_TRANSFER_READ_BIT,
                     0, queueFamily, VK_QUEUE_FAMILY_EXTERNAL);
    // The one-time flag is left out, so a buffer may be submitted again in later frames, once its
    // earlier run has finished.
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    const std::int32_t width = eye.width, height = eye.height;
    // Failures are gathered here and tested once, before the submit.
    bool recorded = true;
    for (std::size_t index = 0; index < eye.blits.size(); ++index) {
        const VkCommandBuffer commands = eye.blits[index];
        const VkImage target = eye.swapchainImages[index].image;
        recorded &= vkBeginCommandBuffer(commands, &begin) == VK_SUCCESS;
        // The runtime hands its images over in the colour-attachment layout and takes them back so.
        const VkImageMemoryBarrier before[] = {
            acquire, ImageBarrier(target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                                  VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                  VK_ACCESS_TRANSFER_WRITE_BIT)};
        vkCmdPipelineBarrier(
            commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
            VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 2, before);
        // OpenGL's first row is the picture's bottom, Vulkan's its top: the blit turns it over.
        VkImageBlit region{};
        region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        // The source corners are swapped in height only. With a height of 4, target row 0 comes
        // from source row 3 and target row 3 from source row 0, while the columns keep their
        // order.
        region.srcOffsets[0] = {0, height, 0};
        region.srcOffsets[1] = {width, 0, 1};
        region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.dstOffsets[0] = {0, 0, 0};
        region.dstOffsets[1] = {width, height, 1};
        // Both sides have the same size, so nearest filtering takes each pixel as it is, without
        // blending.
        vkCmdBlitImage(commands, eye.image, VK_IMAGE_LAYOUT_GENERAL, target,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, VK_FILTER_NEAREST);
        const VkImageMemoryBarrier after[] = {
            release,
            ImageBarrier(target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                         VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)};
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                             VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                 VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT,
                             0, 0, nullptr, 0, nullptr, 2, after);
        recorded &= vkEndCommandBuffer(commands) == VK_SUCCESS;
    }

    // The readback has its own acquire and release, so it does not depend on a blit and can stand
    // in front of one in the same submit, as it does in Present.
    recorded &= vkBeginCommandBuffer(eye.readbackCommands, &begin) == VK_SUCCESS;
    vkCmdPipelineBarrier(eye.readbackCommands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                         VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &acquire);
    // Row length and image height stay 0, which means rows without padding, as the copy in Present
    // expects. Nothing is turned over here, so the buffer starts with OpenGL's first row, the
    // bottom one.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    vkCmdCopyImageToBuffer(eye.readbackCommands, eye.image, VK_IMAGE_LAYOUT_GENERAL, eye.readback, 1, &copy);
    // Coherent memory and the fence do not suffice alone: this barrier is what makes the copy's
    // writes available to the processor that reads them.
    VkBufferMemoryBarrier toHost{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    toHost.srcQueueFamilyIndex = toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.buffer = eye.readback;
    toHost.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(eye.readbackCommands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_HOST_BIT | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 1,
                         &toHost, 1, &release);
    recorded &= vkEndCommandBuffer(eye.readbackCommands) == VK_SUCCESS;

    // The new image goes to the general layout once and is handed to OpenGL.
    recorded &= vkBeginCommandBuffer(setup, &begin) == VK_SUCCESS;
    // Coming from the undefined layout lets the driver throw away the image's contents, so this
    // may run only here, before OpenGL has drawn anything.
    const VkImageMemoryBarrier initial =
        ImageBarrier(eye.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL, 0, 0, queueFamily,
                     VK_QUEUE_FAMILY_EXTERNAL);
    vkCmdPipelineBarrier(setup, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &initial);
    recorded &= vkEndCommandBuffer(setup) == VK_SUCCESS;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &setup;
    // The short circuit keeps a badly recorded buffer from being submitted.
    recorded = recorded && vkQueueSubmit(queue, 1, &submit, fence) == VK_SUCCESS;
    // Set only if the fence really went to the queue; a wait without a time limit on a fence
    // nobody signals would hang.
    blitsPending = recorded;
    if (!recorded || !WaitForBlits(error)) {
        // A failed wait has already written its own reason, which is kept.
        if (error.empty())
            error = "the headset's Vulkan device refused the eyes' commands";
        return false;
    }
    return true;
}

// Waits for the last submit, be it the setup commands or a frame's copies, and makes the fence
// ready for the next. With nothing outstanding it returns true at once, so it can be called
// freely, for each eye and again after a capture.
bool OpenXrVulkanBinding::State::WaitForBlits(std::string& error) {
    if (!blitsPending)
        return true;
    blitsPending = false;
    if (const VkResult result = vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
        result != VK_SUCCESS) {
        error = "Vulkan: the eyes' copies never finished (" + VulkanResultText(result) + ")";
        return false;
    }
    // vkQueueSubmit must be given an unsignalled fence, so it is reset as soon as the wait is
    // over.
    vkResetFences(device, 1, &fence);
    return true;
}

// Creates only an empty State; nothing in Vulkan is touched before Bind.
OpenXrVulkanBinding::OpenXrVulkanBinding() : state_(std::make_unique<State>()) {}
// Defaulted here, where State is a complete type, as the unique_ptr needs in order to delete it.
OpenXrVulkanBinding::~OpenXrVulkanBinding() = default;

const char* OpenXrVulkanBinding::Extension() const {
    return XR_KHR_VULKAN_ENABLE2_EXTENSION_NAME;
}

// Runs before the session is created, with the window's context current. The three steps stop at
// the first that fails, with its reason in `error`, and what the earlier ones made is released by
// the destructor.
bool OpenXrVulkanBinding::Bind(XrInstance instance, XrSystemId system, XrSessionCreateInfo& session,
                               std::string& error) {
    // OpenGL must be able to draw into Vulkan's memory, else there is nothing to show.
    if (!epoxy_has_gl_extension("GL_EXT_memory_object") ||
        !epoxy_has_gl_extension("GL_EXT_memory_object_fd")) {
        error = std::string("the window's OpenGL (") +
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                ") cannot draw into Vulkan images (it lacks GL_EXT_memory_object_fd)";
        return false;
    }
    State& s = *state_;
    if (!s.CreateInstance(instance, system, error) || !s.CheckDevice(error) ||
        !s.CreateDevice(instance, system, error))
        return false;
    // Stores an address inside the State, so this binding must live at least until the session has
    // been created.
    session.next = &s.binding;
    return true;
}

// The order of SwapchainFormats decides, not the runtime's: offered VK_FORMAT_B8G8R8A8_UNORM and
// then VK_FORMAT_B8G8R8A8_SRGB, it takes the second. 0, which is VK_FORMAT_UNDEFINED, means that
// none fits.
std::int64_t OpenXrVulkanBinding::ChooseFormat(const std::vector<std::int64_t>& formats) const {
    for (VkFormat wanted : SwapchainFormats)
        if (std::find(formats.begin(), formats.end(), std::int64_t(wanted)) != formats.end())
            return wanted;
    return 0;
}

// The blits write these images, which calls for the transfer use. The colour-attachment use goes
// with the layout in which the images are received and given back.
XrSwapchainUsageFlags OpenXrVulkanBinding::SwapchainUsage() const {
    return XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_DST_BIT;
}

// Prepares one eye after Bind has succeeded. `format` is taken to be a choice of ChooseFormat, and
// `index` must be 0 or 1. Call it once for each eye, since the handles it makes replace those
// stored before.
bool OpenXrVulkanBinding::AddEye(std::size_t index, XrSwapchain swapchain, std::int64_t format, int width,
                                 int height, std::string& error) {
    State& s = *state_;
    State::Eye& eye = s.eyes[index];
    eye.width = width;
    eye.height = height;
    std::uint32_t imageCount = 0;
    xrEnumerateSwapchainImages(swapchain, 0, &imageCount, nullptr);
    // The elements need their type set before the runtime fills them in. Their number also decides
    // how many blits RecordCommands records.
    eye.swapchainImages.assign(imageCount, XrSwapchainImageVulkan2KHR{XR_TYPE_SWAPCHAIN_IMAGE_VULKAN2_KHR});
    if (imageCount == 0 || XR_FAILED(xrEnumerateSwapchainImages(
                               swapchain, imageCount, &imageCount,
                               reinterpret_cast<XrSwapchainImageBaseHeader*>(eye.swapchainImages.data())))) {
        error = "the OpenXR runtime gave the swapchain no Vulkan images";
        return false;
    }
    // The program's image keeps the swapchain's encoding in OpenGL's channel order; the blit
    // reorders the channels where the runtime's images are BGRA.
    const VkFormat target = static_cast<VkFormat>(format);
    // For a VK_FORMAT_B8G8R8A8_SRGB swapchain this gives VK_FORMAT_R8G8B8A8_SRGB, and for
    // VK_FORMAT_B8G8R8A8_UNORM it gives VK_FORMAT_R8G8B8A8_UNORM.
    const VkFormat own = IsSrgb(target) ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM;
    VkFormatProperties ownFeatures{}, targetFeatures{};
    vkGetPhysicalDeviceFormatProperties(s.physicalDevice, own, &ownFeatures);
    vkGetPhysicalDeviceFormatProperties(s.physicalDevice, target, &targetFeatures);
    // Support for blits is optional and depends on the format, so the source and the target are
    // each asked about their own side of it.
    if (!(ownFeatures.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_SRC_BIT) ||
        !(targetFeatures.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_DST_BIT)) {
        error = "the headset's Vulkan device cannot blit into the runtime's swapchain format";
        return false;
    }
    // The order is fixed: the commands recorded last refer to the image and the buffer made by the
    // first two.
    return s.MakeImage(eye, own, error) && s.MakeReadback(eye, error) && s.RecordCommands(eye, error);
}

// The swapchain index plays no part here, as OpenGL draws into the eye's single image whichever
// one the runtime gave out; Present uses the index to choose the blit. Call this before drawing.
// After a frame without a capture, the first eye's call does the waiting and the second finds
// nothing pending.
OpenGlRenderDevice::EyeTarget OpenXrVulkanBinding::Target(std::size_t index, std::uint32_t /*image*/) {
    State& s = *state_;
    // The last frame's blits read the images OpenGL is about to draw into again.
    std::string ignored;
    s.WaitForBlits(ignored);
    const State::Eye& eye = s.eyes[index];
    return {eye.framebuffer, eye.width, eye.height};
}

// Submits the copies of both eyes together. The previous submit must have been waited for, which
// Target sees to, because the fence and the recorded buffers may not be in use twice. Without a
// capture this returns while the GPU may still be copying; with one it waits and hands out the
// pixels.
bool OpenXrVulkanBinding::Present(const std::array<std::uint32_t, 2>& images,
                                  std::array<OpenXrEyePixels, 2>* capture, std::string& error) {
    State& s = *state_;
    // Without a shared semaphore, OpenGL's drawing is complete only once it has finished.
    glFinish();
    // Room for a readback and a blit for each of two eyes. Without a capture only the 2 blits are
    // filled in, and `count` says so.
    std::array<VkCommandBuffer, 4> commands{};
    std::uint32_t count = 0;
    for (std::size_t index = 0; index < s.eyes.size(); ++index) {
        if (capture)
            commands[count++] = s.eyes[index].readbackCommands;
        // `images[index]` is the swapchain image acquired for this eye, and blit n was recorded to
        // write image n. The index must therefore be below the number of images AddEye listed.
        commands[count++] = s.eyes[index].blits[images[index]];
    }
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = count;
    submit.pCommandBuffers = commands.data();
    if (const VkResult result = vkQueueSubmit(s.queue, 1, &submit, s.fence); result != VK_SUCCESS) {
        error = "Vulkan: the eyes' copies were refused (" + VulkanResultText(result) + ")";
        return false;
    }
    // Tells the next Target call that it has to wait before OpenGL draws over images still being
    // read.
    s.blitsPending = true;
    if (!capture)
        return true;
    // The mapped buffers hold this frame's pixels only after the fence has signalled.
    if (!s.WaitForBlits(error))
        return false;
    for (std::size_t index = 0; index < s.eyes.size(); ++index) {
        const State::Eye& eye = s.eyes[index];
        OpenXrEyePixels& pixels = (*capture)[index];
        pixels.width = eye.width;
        pixels.height = eye.height;
        pixels.rgba.resize(static_cast<std::size_t>(eye.width) * eye.height * 4);
        std::memcpy(pixels.rgba.data(), eye.readbackPixels, pixels.rgba.size());
        // The copied rows still run from the bottom up, as OpenGL drew them; only the blit to the
        // headset turned them over.
        xr::FlipRows(pixels.rgba, eye.width, eye.height);
    }
    return true;
}

} // namespace bl
